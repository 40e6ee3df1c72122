#!/usr/bin/env bash
# The exit codes of /quiet that say why nothing (or not everything) was removed, each with its
# log line and without any window; and /? with its message box, which changes nothing.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox quiet-codes

# Nothing installed: a copy from outside the product's folders is told so.
run_quiet "$E2E_EXE"
check "nothing installed: exit code 1605" exit_code_is 1605
check "nothing installed: no window" no_new_window
check "nothing installed: logged" log_has '<Error> .*Exit code 1605: nothing installed$'

# Only the program in the update folder, as a run cut off before its self-removal leaves it:
# that is something of the product, and it goes with 0.
mkdir -p "$TALVO_LOCAL/BrantEmberLauncher"
cp "$E2E_EXE" "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
run_quiet "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe" /quiet 2
check "only the program in the update folder: exit code 0" exit_code_is 0
check "only the program in the update folder: no window" no_new_window
check "only the program in the update folder: its folder goes" wait_until 15 is_absent "$TALVO_LOCAL/BrantEmberLauncher"
rm -rf "$TALVO_LOCAL/BrantEmberLauncher"

# Only an MSI installation, with a product code registered under its UpgradeCode.
plant_msi_installation "$E2E_EXE"
wine reg add 'HKCU\Software\Microsoft\Installer\UpgradeCodes\3A5C7E9B1D2F4A6C8E0B2D4F6A8C0E1B' \
    /v 87654321DCBA10FE32547698BADCFE10 /d '' /f </dev/null >/dev/null 2>&1
run_quiet "$TALVO_USER_DIR/Talvo MSI/TalvoUninstaller.exe" "/quiet" 3
check "MSI only: exit code 1638" exit_code_is 1638
check "MSI only: no window, so no Control Panel either" no_new_window
check "MSI only: control.exe was not started" test -z "$(talvo_running_processes control.exe)"
check "MSI only: the log says how to remove it" \
    log_has '<Info> .*MSI installation \(per-user\): remove it with msiexec /x \{12345678-ABCD-EF01-2345-6789ABCDEF01\} /quiet$'
check "MSI only: the log says the exit code" log_has '<Info> .*Exit code 1638: an MSI installation is present'
check "MSI only: the MSI marks are untouched" talvo_registry_has_key 'Software\Brant Ember Native'
check "MSI only: the program stays in its folder" test -e "$TALVO_USER_DIR/Talvo MSI/TalvoUninstaller.exe"
wine reg delete 'HKCU\Software\Microsoft\Installer' /f </dev/null >/dev/null 2>&1
wine reg delete 'HKCU\Software\Brant Ember Native' /f </dev/null >/dev/null 2>&1

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
exe="$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"

# /? shows its message box; a key dismisses it; nothing changes, not even the log folder.
rm -rf "$TALVO_TEMP/TalvoUninstaller"
start_with_options "$exe" "/?"
help_box="$(wait_for_dialog_window)"
check "/?: the message box is shown" test -n "$help_box"
sleep 0.5
[ -n "$help_box" ] && screenshot_window "$help_box" "$E2E_SHOTS/help-box.png"
check "/?: the box carries the program's name" \
    bash -c "xdotool getwindowname '$help_box' | grep -q '^Talvo Uninstaller$'"
send_key "$help_box" Return
check "/?: the program ends with exit code 0 after Return" wait_for_exit 15
check "/?: nothing is removed" nothing_removed
check "/?: no log was written" is_absent "$TALVO_TEMP/TalvoUninstaller"

# Another instance is inside its flow (its confirm dialog is shown): 1618, nothing removed.
start_uninstaller "$exe"
first_pid=$E2E_PID
confirm="$(wait_for_dialog_window)"
check "1618: the interactive instance shows its confirm dialog" test -n "$confirm"
watcher_sees() { visible_windows | grep -q -x "$1"; }
check "the window watch sees a shown dialog" watcher_sees "$confirm"
run_quiet "$exe"
check "1618: the quiet run ends with exit code 1618" exit_code_is 1618
check "1618: the quiet run showed no window" no_new_window
check "1618: the interactive instance still runs" kill -0 "$first_pid"
E2E_PID=$first_pid
send_key "$confirm" Escape
check "1618: the interactive instance ends after Escape" wait_for_exit 15
check "1618: nothing is removed" nothing_removed

# A file that can be neither deleted nor moved: 1603, the log names it, and the program, its
# folder and the uninstall entry stay; once the file is free, the next run finishes with 0.
locked="$TALVO_LOCAL/BrantEmberLauncher/data/locked.dat"
uninstall_entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'
check "1603: a helper holds a file open without delete sharing" hold_file_open "$(winepath -w "$locked")"
run_quiet "$exe" "/quiet" 4
check "1603: exit code 1603" exit_code_is 1603
check "1603: no window" no_new_window
check "1603: the log names the file" \
    log_has "<Warn> .*Left behind: C:\\\\users\\\\[^\\\\]+\\\\AppData\\\\Local\\\\BrantEmberLauncher\\\\data\\\\locked\\.dat$"
check "1603: the log says the program stays for a later run" \
    log_has '<Warn> .*Kept the uninstaller and the uninstall entry so that a later run can finish$'
check "1603: the log says the exit code" log_has '<Error> .*Exit code 1603: the uninstall ran but left product items behind$'
check "1603: the file is still in its place" test -e "$locked"
check "1603: the uninstall entry is kept" talvo_registry_has_key "$uninstall_entry"
check "1603: the program and its folder are kept" test -e "$exe"
every_other_key_gone() {
    local key
    for key in "${TALVO_REGISTRY_KEYS[@]:1}"; do talvo_registry_lacks_key "$key" || return 1; done
}
check "1603: every other registry item is gone" every_other_key_gone
release_file
run_quiet "$exe" "/quiet" 4
check "1603, file released: the next run ends with 0" exit_code_is 0
check "1603, file released: every listed item is gone" everything_removed
check "1603, file released: the own folder is gone after the exit" is_absent "$TALVO_LOCAL/BrantEmber"
