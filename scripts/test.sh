#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Wine, each CTest entry in a
# throw-away world of its own (scripts/run-isolated.sh), side by side on every core.
# Arguments go to ctest: `bash scripts/test.sh -R dialogs` runs one suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build_dir="${BUILD_DIR:-$root/build}"

bash scripts/install-deps.sh

# The Wine prefix every sandbox copies is made while the build runs.
source scripts/lib/prefix-template.sh
talvo_start_prefix_template
trap talvo_remove_prefix_template EXIT
BUILD_DIR="$build_dir" bash scripts/build.sh
talvo_finish_prefix_template

# Most entries wait on windows and on Wine far more than they compute (the load stays near one
# per core with an entry per core), so two entries share each core.
test_jobs="${TEST_JOBS:-$(($(nproc) * 2))}"
# Entries that share a core wait longer for their windows and processes: their budgets stretch
# by the number of entries per core.
export TALVO_WAIT_SCALE="${TALVO_WAIT_SCALE:-$(((test_jobs + $(nproc) - 1) / $(nproc)))}"
ctest --test-dir "$build_dir" --output-on-failure -j"$test_jobs" "$@"
