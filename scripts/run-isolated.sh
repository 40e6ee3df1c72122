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
# The test display has no window manager, and each time a window Wine leaves to one is hidden,
# Wine waits up to a second for it to withdraw the window. The GoogleTest programs, which drive
# their dialogs from inside, ask Wine to keep the windows to itself; the end-to-end scripts,
# which drive the program with xdotool, keep the windows as a desktop shows them.
if [ -n "${TALVO_UNMANAGED_WINDOWS:-}" ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
fi
"$@"
