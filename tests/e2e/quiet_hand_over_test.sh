#!/usr/bin/env bash
# /quiet with a newer copy of the same publisher in the update folder: the program hands over,
# waits for the copy, and ends with the copy's exit code. A file held open makes that code
# 1603, which the program itself, never entering its own flow, could not have produced. The
# waiting program's file stays in place: the copy leaves it, and the program removes it only
# after a copy that ended with 0, so that a kept entry always names an uninstaller that is there.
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
check "the uninstall entry is kept" talvo_registry_has_key 'Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'
check "the installed program stays at the entry's InstallLocation" cmp -s "$E2E_EXE" "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
temp_holds_no_program() { ! find "$TALVO_TEMP" -maxdepth 1 \( -name 'TalvoUninstaller.exe*' -o -name 'TVO*.tmp' \) | grep -q .; }
# The hidden command of a self-removal deletes the moved file within seconds of the program's end.
wait_for_clean_temp() { for _ in $(seq 1 30); do temp_holds_no_program && return 0; sleep 0.5; done; return 1; }
check "nothing of the program is in %TEMP%" wait_for_clean_temp
release_file
run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet" 4
check "released: the same command ends with 0" exit_code_is 0
check "released: everything is removed" everything_removed
check "released: the install folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"
check "released: the update folder is gone" is_absent "$TALVO_LOCAL/BrantEmberLauncher"
check "released: nothing of either program is in %TEMP%" wait_for_clean_temp

# A file held in the program's own folder: the copy keeps that folder and the program's file,
# so that the tool that can finish the uninstall stays.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
mkdir -p "$TALVO_LOCAL/BrantEmberLauncher"
cp "$newer" "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
own_locked="$TALVO_LOCAL/BrantEmber/locked.dat"
check "a helper holds a file in the program's folder" hold_file_open "$(winepath -w "$own_locked")"
run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet" 4
check "kept folder: the program ends with the copy's exit code 1603" exit_code_is 1603
check "kept folder: the copy's log names the held file" log_has '<Warn> .*Left behind: .*\\BrantEmber\\locked\.dat$'
check "kept folder: the copy's log does not name the program's file" log_lacks 'Left behind: .*\\BrantEmber\\TalvoUninstaller\.exe$'
check "kept folder: the program's file is still in its folder" cmp -s "$E2E_EXE" "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
check "kept folder: nothing of the program is in %TEMP%" temp_holds_no_program
release_file

# Once the cause is gone, a second hand-over removes everything; the program's own file goes
# with its folder through the program's self-removal after the copy ended with 0.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
mkdir -p "$TALVO_LOCAL/BrantEmberLauncher"
cp "$newer" "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet" 4
check "a clean hand-over ends with the copy's exit code 0" exit_code_is 0
check "a clean hand-over showed no window" no_new_window
check "everything is removed" everything_removed
check "no copy of the program is left in %TEMP%" wait_for_clean_temp

