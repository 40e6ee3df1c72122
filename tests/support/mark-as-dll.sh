#!/usr/bin/env bash
# Sets IMAGE_FILE_DLL in a PE file's header, in place: the file keeps its resources and can
# still be signed, but Windows makes no process from it. Used for a copy that cannot be started.
set -euo pipefail
python3 - "$1" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as image:
    image.seek(0x3C)
    pe = struct.unpack("<I", image.read(4))[0]
    image.seek(pe + 4 + 18)
    characteristics = struct.unpack("<H", image.read(2))[0] | 0x2000
    image.seek(pe + 4 + 18)
    image.write(struct.pack("<H", characteristics))
PY
