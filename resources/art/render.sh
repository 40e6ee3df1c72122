#!/usr/bin/env bash
# Renders the program icon and the two progress illustrations from their SVG sources.
# The outputs are committed, so the build itself needs neither tool.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert/identify (imagemagick).
set -euo pipefail

cd "$(dirname "$0")"

for tool in rsvg-convert convert identify; do
    if ! command -v "$tool" >/dev/null; then
        echo "render.sh: $tool not found; install it with: apt-get install -y librsvg2-bin imagemagick" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Resources 106 and 107: 300 x 300 RGBA line drawings on a transparent background.
rsvg-convert --width 300 --height 300 progress.svg --output progress.png
rsvg-convert --width 300 --height 300 finished.svg --output finished.png

# The icon: the smallest sizes come from the drawing made on the 16 px grid.
sizes=(16 20 24 32 40 48 64 96 128 256)
frames=()
for size in "${sizes[@]}"; do
    source=icon.svg
    if ((size <= 20)); then
        source=icon-small.svg
    fi
    rsvg-convert --width "$size" --height "$size" "$source" --output "$work/icon-$size.png"
    frames+=("PNG32:$work/icon-$size.png")
done
# Without date chunks the 256 px frame (stored as PNG) comes out the same on every run.
convert "${frames[@]}" -define png:exclude-chunks=date,time TalvoUninstaller.ico

# Check what the resource script relies on.
for png in progress.png finished.png; do
    geometry=$(identify -format '%wx%h %[channels]' "$png")
    if [[ $geometry != "300x300 srgba" ]]; then
        echo "render.sh: $png is $geometry, expected 300x300 srgba" >&2
        exit 1
    fi
done
found=$(identify -format '%w ' TalvoUninstaller.ico)
if [[ $found != "${sizes[*]} " ]]; then
    echo "render.sh: TalvoUninstaller.ico holds sizes $found, expected ${sizes[*]}" >&2
    exit 1
fi
echo "Rendered progress.png, finished.png and TalvoUninstaller.ico (${sizes[*]} px)."
