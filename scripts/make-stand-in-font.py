#!/usr/bin/env python3
"""Writes Open Sans renamed as "Segoe UI": Wine has no Segoe UI, and its GDI+ then draws no text."""
import sys
from fontTools.ttLib import TTFont

SOURCES = {
    "Regular": "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf",
    "Bold": "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf",
    "Semibold": "/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf",
    "Light": "/usr/share/fonts/truetype/open-sans/OpenSans-Light.ttf",
}

def rename(source, style, target):
    font = TTFont(source)
    family = "Segoe UI"
    full = family if style == "Regular" else f"{family} {style}"
    # Semibold and Light are their own families on Windows, as with the real font.
    family_name = family if style in ("Regular", "Bold") else full
    subfamily = style if style in ("Regular", "Bold") else "Regular"
    for record in font["name"].names:
        if record.nameID == 1:
            record.string = family_name
        elif record.nameID == 2:
            record.string = subfamily
        elif record.nameID == 4:
            record.string = full
        elif record.nameID == 6:
            record.string = full.replace(" ", "") if style != "Regular" else "SegoeUI"
        elif record.nameID == 16:
            record.string = family
        elif record.nameID == 17:
            record.string = style
    font.save(target)

def main():
    target_dir = sys.argv[1]
    for style, source in SOURCES.items():
        rename(source, style, f"{target_dir}/segoeui-{style.lower()}.ttf")

if __name__ == "__main__":
    main()
