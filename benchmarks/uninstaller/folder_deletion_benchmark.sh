#!/usr/bin/env bash
# Deletes three identical trees of 20,000 files in 2,000 folders: one with native rm -rf, one
# through deleteFolderRecursively under Wine, one through a plain FindFirstFileW/DeleteFileW
# walk. Prints the rates and the ratios to native; asserts nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="${TALVO_BUILD_DIR:-${BUILD_DIR:-$root/build}}"
# On a memory file system, so that the disk (with online discard, unlinking is slow) does not
# hide what Wine adds.
bench_parent="${TALVO_BENCH_DIR:-/dev/shm}"
[ -d "$bench_parent" ] && [ -w "$bench_parent" ] || bench_parent=/tmp
work="$(mktemp -d "$bench_parent/talvo-deletion-bench-XXXXXX")"
echo "trees in $bench_parent"
trap 'rm -rf "$work"' EXIT

folders=2000
files_per_folder=10
file_count=$((folders * files_per_folder))
python3 - "$work/native" "$folders" "$files_per_folder" <<'PY'
import os, sys
base, folders, per_folder = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for folder in range(folders):
    path = os.path.join(base, "group%02d" % (folder % 20), "folder%04d" % folder)
    os.makedirs(path, exist_ok=True)
    for index in range(per_folder):
        with open(os.path.join(path, "file%02d.dat" % index), "wb") as handle:
            handle.write(b"x" * 64)
PY
cp -a "$work/native" "$work/engine"
cp -a "$work/native" "$work/plain"
sync

native_start=$(date +%s.%N)
rm -rf "$work/native"
native_end=$(date +%s.%N)
native_seconds=$(awk -v a="$native_start" -v b="$native_end" 'BEGIN { print b - a }')

output="$(TALVO_BENCH_ENGINE_TREE="$work/engine" TALVO_BENCH_PLAIN_TREE="$work/plain" \
    TALVO_BENCH_FILE_COUNT="$file_count" wine "$build_dir/bench_uninstaller.exe" </dev/null 2>&1 | tr -d '\r')"
echo "$output" | grep -v '_seconds='
engine_seconds=$(echo "$output" | sed -n 's/.*engine_seconds=\([0-9.]*\).*/\1/p')
plain_seconds=$(echo "$output" | sed -n 's/.*plain_seconds=\([0-9.]*\).*/\1/p')
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
printf 'native rm -rf: %.3f s, %.0f files/s\n' "$native_seconds" "$(ratio "$file_count" "$native_seconds")"
printf 'deleteFolderRecursively / native: %.1fx\n' "$(ratio "$engine_seconds" "$native_seconds")"
printf 'plain walk / native: %.1fx\n' "$(ratio "$plain_seconds" "$native_seconds")"
