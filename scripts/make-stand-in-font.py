#!/usr/bin/env python3
"""Writes Open Sans renamed as "Segoe UI": Wine has no Segoe UI, and its GDI+ then draws no text.

Like Windows' own Segoe UI, the stand-in carries Arabic and Hebrew itself (from Noto Sans).
Wine's GDI orders and shapes a right-to-left line only with the glyphs of the font it was given,
never with those of a linked font, so a Latin-only stand-in would show such lines as boxes.
Other scripts reach the stand-in through font links, as on Windows.
"""
import os
import sys
import tempfile

from fontTools import merge
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem
from fontTools.ttLib.tables import ttProgram

OPEN_SANS = "/usr/share/fonts/truetype/open-sans/OpenSans-{}.ttf"
NOTO = "/usr/share/fonts/truetype/noto/NotoSans{}-{}.ttf"

# Style → (Open Sans weight, Noto weight of the merged scripts).
STYLES = {
    "Regular": ("Regular", "Regular"),
    "Bold": ("Bold", "Bold"),
    "Semibold": ("Semibold", "Bold"),
    "Light": ("Light", "Regular"),
}
MERGED_SCRIPTS = ("Hebrew", "Arabic")
# Tables the merge cannot combine; hinting would only be wrong for the rescaled glyphs.
DROPPED_TABLES = ("kern", "fpgm", "prep", "cvt ", "gasp", "DSIG", "hdmx", "LTSH", "VDMX")


def prepared(source, units_per_em, work_dir):
    font = TTFont(source)
    for table in DROPPED_TABLES:
        if table in font:
            del font[table]
    glyphs = font["glyf"]
    for name in font.getGlyphOrder():
        glyph = glyphs[name]
        if hasattr(glyph, "program"):
            glyph.program = ttProgram.Program()
            glyph.program.fromBytecode(b"")
    if font["head"].unitsPerEm != units_per_em:
        scale_upem(font, units_per_em)
    target = os.path.join(work_dir, os.path.basename(source))
    font.save(target)
    return target


# The line's height and where the baseline sits: hhea for most readers, OS/2 for Windows' GDI.
HHEA_METRICS = ("ascent", "descent", "lineGap")
OS2_METRICS = ("sTypoAscender", "sTypoDescender", "sTypoLineGap", "usWinAscent", "usWinDescent")


def with_scripts(open_sans_weight, noto_weight, work_dir):
    base = OPEN_SANS.format(open_sans_weight)
    latin = TTFont(base)
    units_per_em = latin["head"].unitsPerEm
    sources = [base] + [NOTO.format(script, noto_weight) for script in MERGED_SCRIPTS]
    parts = [prepared(source, units_per_em, work_dir) for source in sources if os.path.exists(source)]
    merged = merge.Merger().merge(parts)
    # The merge keeps the largest extent of its parts, Noto Sans Arabic's 2.1 em line; the
    # stand-in keeps Open Sans's 1.36 em, close to Segoe UI's 1.33, so that text is as tall and
    # sits where it does on Windows.
    for name in HHEA_METRICS:
        setattr(merged["hhea"], name, getattr(latin["hhea"], name))
    for name in OS2_METRICS:
        setattr(merged["OS/2"], name, getattr(latin["OS/2"], name))
    return merged


def rename(font, style, target):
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
    for style, (open_sans_weight, noto_weight) in STYLES.items():
        with tempfile.TemporaryDirectory() as work_dir:
            font = with_scripts(open_sans_weight, noto_weight, work_dir)
            rename(font, style, f"{target_dir}/segoeui-{style.lower()}.ttf")


if __name__ == "__main__":
    main()
