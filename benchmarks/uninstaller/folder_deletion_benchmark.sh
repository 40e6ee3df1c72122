#!/usr/bin/env bash
# Deletes identical trees of 20,000 files in 2,000 folders: one with native rm -rf, one through
# deleteFolderRecursively under Wine, one through a plain FindFirstFileW/DeleteFileW walk, one
# through the previous walk by full names, and one through NSIS's RMDir /r (a silent NSIS
# program built here with makensis). Prints the times and the ratios; asserts nothing.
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
for copy in engine plain by-name nsis; do cp -a "$work/native" "$work/$copy"; done
sync
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { print b - a }'; }

start=$(date +%s.%N)
rm -rf "$work/native"
native_seconds=$(seconds_since "$start")

output="$(TALVO_BENCH_ENGINE_TREE="$work/engine" TALVO_BENCH_PLAIN_TREE="$work/plain" \
    TALVO_BENCH_BY_NAME_TREE="$work/by-name" TALVO_BENCH_FILE_COUNT="$file_count" \
    wine "$build_dir/bench_uninstaller.exe" </dev/null 2>&1 | tr -d '\r')"
echo "$output" | grep -v '_seconds='
engine_seconds=$(echo "$output" | sed -n 's/.*engine_seconds=\([0-9.]*\).*/\1/p')
plain_seconds=$(echo "$output" | sed -n 's/.*plain_seconds=\([0-9.]*\).*/\1/p')
by_name_seconds=$(echo "$output" | sed -n 's/.*by_name_seconds=\([0-9.]*\).*/\1/p')
printf 'native rm -rf: %.3f s, %.0f files/s\n' "$native_seconds" "$(ratio "$file_count" "$native_seconds")"
printf 'deleteFolderRecursively / native: %.1fx\n' "$(ratio "$engine_seconds" "$native_seconds")"
printf 'plain walk / native: %.1fx\n' "$(ratio "$plain_seconds" "$native_seconds")"
printf 'deleteFolderRecursively / previous walk by full names: %.2fx\n' "$(ratio "$engine_seconds" "$by_name_seconds")"

if ! command -v makensis >/dev/null 2>&1; then
    echo "NSIS baseline skipped: makensis is not installed (Debian package nsis)"
    exit 0
fi
makensis -V1 -DOUTPUT="$work/nsis_rmdir.exe" "$root/benchmarks/uninstaller/nsis_rmdir.nsi" >/dev/null
# The same program with nothing to delete: what starting it costs, taken off the timed run.
start=$(date +%s.%N)
TALVO_NSIS_TREE="" wine "$work/nsis_rmdir.exe" </dev/null >/dev/null 2>&1
nsis_start_seconds=$(seconds_since "$start")
start=$(date +%s.%N)
TALVO_NSIS_TREE="$(winepath -w "$work/nsis")" wine "$work/nsis_rmdir.exe" </dev/null >/dev/null 2>&1
nsis_seconds=$(awk -v a="$(seconds_since "$start")" -v b="$nsis_start_seconds" 'BEGIN { print a - b }')
[ -e "$work/nsis" ] && echo "(NSIS left part of its tree)"
printf 'NSIS RMDir /r: %.3f s (start-up of %.3f s taken off), %.0f files/s\n' "$nsis_seconds" \
    "$nsis_start_seconds" "$(ratio "$file_count" "$nsis_seconds")"
printf 'NSIS RMDir /r / deleteFolderRecursively: %.1fx faster (goal: at least 3x)\n' \
    "$(ratio "$nsis_seconds" "$engine_seconds")"
printf 'NSIS RMDir /r / previous walk by full names: %.1fx faster\n' "$(ratio "$nsis_seconds" "$by_name_seconds")"
