#!/usr/bin/env bash
# Runs one test command in a Wine world of its own: a prefix (copied from TALVO_PREFIX_TEMPLATE
# when the test run made one), an Xvfb display, a persistent wineserver and a HOME, all removed
# afterwards. Every CTest entry runs through it, so entries can run side by side.
#   bash scripts/run-isolated.sh NAME COMMAND [ARGUMENTS...]
set -uo pipefail
talvo_isolated_name="$1"
shift
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-env.sh" "ctest-$talvo_isolated_name-$$"
trap talvo_wine_teardown EXIT
"$@"
