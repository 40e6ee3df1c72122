#!/usr/bin/env bash
# Builds and runs every benchmark under Wine in a throw-away prefix. Benchmarks print ratios
# measured within one run; nothing here passes or fails on speed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-$root/build}" bash scripts/build.sh
build_dir="${BUILD_DIR:-$root/build}"

source scripts/wine-env.sh "bench$$"
trap talvo_wine_teardown EXIT
export TALVO_SOURCE_DIR="$root" TALVO_BUILD_DIR="$build_dir" TALVO_EXE="$build_dir/TalvoUninstaller.exe"

for benchmark in "$build_dir"/bench_*.exe; do
    echo "== $(basename "$benchmark" .exe)"
    wine "$benchmark" </dev/null 2>&1 | tr -d '\r'
done
for script in benchmarks/*/*_benchmark.sh; do
    [ -f "$script" ] || continue
    echo "== $(basename "$script" .sh)"
    bash "$script"
done
