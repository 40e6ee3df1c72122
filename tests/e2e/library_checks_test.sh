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
check "no answer: nothing reads as kept" fails with_silent_wine nothing_removed
check "no answer: no sibling reads as kept" fails with_silent_wine siblings_survive
check "no answer: the state says so" \
    bash -c "grep -q 'no answer  HKCU' <<<\"\$1\"" _ "$(with_silent_wine show_installation_state 2>/dev/null)"
# The real reg still tells the two apart.
check "reg answers: a missing key reads as removed" talvo_registry_lacks_key 'Software\Classes\talvo'
check "reg answers: a present key reads as present" talvo_registry_has_key 'Software\Wine'
# The hive's export tells keys and values apart, without case and without taking a prefix
# or another key's value for them.
wine reg add 'HKCU\Software\Classes\keepme' /v Sibling /d 1 /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v KeepMe /d sibling.exe /f </dev/null >/dev/null 2>&1
check "export: it answers" talvo_registry_snapshot
check "export: a present key, in other case" talvo_snapshot_has_key 'software\CLASSES\Keepme'
check "export: a missing key" fails talvo_snapshot_has_key 'Software\Classes\talvo'
check "export: a key's prefix is not the key" fails talvo_snapshot_has_key 'Software\Classes\keep'
check "export: a present value, in other case" talvo_snapshot_has_value 'Software\Microsoft\Windows\CurrentVersion\Run' keepme
check "export: a missing value" fails talvo_snapshot_has_value 'Software\Microsoft\Windows\CurrentVersion\Run' BrantEmber
check "export: another key's value" fails talvo_snapshot_has_value 'Software\Classes\keepme' KeepMe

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
