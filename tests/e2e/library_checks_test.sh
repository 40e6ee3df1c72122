#!/usr/bin/env bash
# The checks the other tests rely on must fail when what they look at cannot be seen: a reg that
# answers nothing, a run without a log, a window shown for 20 ms, a quiet run that never ends.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox library-checks

fails() { ! "$@"; }

# A wine that ends without a word, as Wine has, rarely, ended a reg under load.
silent="$TALVO_WINE_ROOT/silent-wine"
mkdir -p "$silent"
printf '#!/bin/sh\nexit 1\n' >"$silent/wine"
chmod +x "$silent/wine"
with_silent_wine() { PATH="$silent:$PATH" "$@"; }
check "no answer: a key does not read as present" fails with_silent_wine talvo_registry_has_key 'Software\Classes\talvo'
check "no answer: a key does not read as removed" fails with_silent_wine talvo_registry_lacks_key 'Software\Classes\talvo'
check "no answer: a value does not read as removed" \
    fails with_silent_wine talvo_registry_lacks_value 'Software\Microsoft\Windows\CurrentVersion\Run' BrantEmber
check "no answer: nothing reads as removed" fails with_silent_wine everything_removed
check "no answer: the state says so" \
    bash -c "grep -q 'no answer  HKCU' <<<\"\$1\"" _ "$(with_silent_wine show_installation_state 2>/dev/null)"
# The real reg still tells the two apart.
check "reg answers: a missing key reads as removed" talvo_registry_lacks_key 'Software\Classes\talvo'
check "reg answers: a present key reads as present" talvo_registry_has_key 'Software\Wine'

rm -rf "$TALVO_TEMP/TalvoUninstaller"
check "no log: log_lacks fails" fails log_lacks 'anything'

programs="$TALVO_WINE_ROOT/programs"
mkdir -p "$programs"
x86_64-w64-mingw32-gcc -O2 -municode -mwindows -o "$programs/FlashWindow.exe" \
    "$talvo_root/tests/support/flash_window/FlashWindow.c"

run_quiet "$programs/FlashWindow.exe" flash
check "a window shown for 20 ms: the run ends" exit_code_is 0
check "a window shown for 20 ms: it is seen" fails no_new_window

QUIET_POLL_BUDGET=60 run_quiet "$programs/FlashWindow.exe" hang
check "a run that never ends: it is reported as hung" exit_code_is hung
