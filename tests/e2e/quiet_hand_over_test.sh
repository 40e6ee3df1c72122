#!/usr/bin/env bash
# /quiet with a newer copy of the same publisher in the update folder: the program hands over,
# waits for the copy, and ends with the copy's exit code. A file held open makes that code
# 1603, which the program itself, never entering its own flow, could not have produced.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox quiet-hand-over

# A copy stamped with a higher product version, signed with the same certificate.
newer="$TALVO_WINE_ROOT/newer.exe"
e2e_newer_copy "$newer" signed
check "the newer copy is signed" test -s "$newer"

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
cp "$newer" "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
locked="$TALVO_LOCAL/BrantTalvoLauncher/locked.dat"
check "a helper holds a file open without delete sharing" hold_file_open "$(winepath -w "$locked")"

run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet" 4
check "the program ends with the copy's exit code 1603" exit_code_is 1603
check "no window was mapped" no_new_window
check "the copy ran from the update folder" log_has '<Debug> .*In update folder$'
check "the copy's log names the held file" log_has '<Warn> .*Left behind: .*\\BrantTalvoLauncher\\locked\.dat$'
check "the copy's log says the exit code" log_has '<Error> .*Exit code 1603: the uninstall ran but left product items behind$'
check "the program's own lines stay in the previous run's log" \
    grep -q 'Handing over to the newer copy' "$TALVO_TEMP/TalvoUninstaller/last_run_current_log.txt"
check "everything else is gone" talvo_registry_lacks_key 'Software\Brant Ember Native'
check "the first program's folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"
release_file
temp_holds_no_program() { ! find "$TALVO_TEMP" -maxdepth 1 \( -name 'TalvoUninstaller.exe*' -o -name 'TVO*.tmp' \) | grep -q .; }
# The hidden command deletes the moved file within seconds of the program's end.
wait_for_clean_temp() { for _ in $(seq 1 30); do temp_holds_no_program && return 0; sleep 0.5; done; return 1; }
check "the program's own file, moved out of the copy's way, is gone from %TEMP%" wait_for_clean_temp

# A file held in the program's own folder: the copy keeps that folder, and the program's file
# goes back into it, so that the tool that can finish the uninstall stays.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
mkdir -p "$TALVO_LOCAL/BrantEmberLauncher"
cp "$newer" "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
own_locked="$TALVO_LOCAL/BrantEmber/locked.dat"
check "a helper holds a file in the program's folder" hold_file_open "$(winepath -w "$own_locked")"
run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet" 4
check "kept folder: the program ends with the copy's exit code 1603" exit_code_is 1603
check "kept folder: the copy's log names the held file" log_has '<Warn> .*Left behind: .*\\BrantEmber\\locked\.dat$'
check "kept folder: the copy's log does not name the program's file" log_lacks 'Left behind: .*\\BrantEmber\\TalvoUninstaller\.exe$'
check "kept folder: the program's file is back in its folder" cmp -s "$E2E_EXE" "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
check "kept folder: nothing of the program is in %TEMP%" temp_holds_no_program
release_file

# Once the cause is gone, a second hand-over removes everything; the program's own file, which
# the copy moved aside into %TEMP% while the program waited, goes too.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
mkdir -p "$TALVO_LOCAL/BrantEmberLauncher"
cp "$newer" "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet" 4
check "a clean hand-over ends with the copy's exit code 0" exit_code_is 0
check "a clean hand-over showed no window" no_new_window
check "everything is removed" everything_removed
check "no copy of the program is left in %TEMP%" wait_for_clean_temp
