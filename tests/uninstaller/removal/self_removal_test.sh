#!/usr/bin/env bash
# Runs the self-removal cases with Wine's standard error in a file: the console host of the
# hidden command outlives the test and would hold a pipe open until the runner gives up.
set -euo pipefail
test_exe="${TALVO_BUILD_DIR:?}/tests_uninstaller.exe"
log="$(mktemp /tmp/talvo-self-removal-XXXXXX.log)"
trap 'rm -f "$log"' EXIT
status=0
TALVO_ENGINE_SELF_REMOVAL=1 wine "$test_exe" --gtest_filter='RunFromOwnFolder.*' --gtest_color=no \
    >"$log" 2>&1 </dev/null || status=$?
cat "$log"
exit $status
