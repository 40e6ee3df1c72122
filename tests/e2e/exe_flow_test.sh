#!/usr/bin/env bash
# The whole exe uninstall as a user meets it: confirm with Return, wait for Done, close with
# Return. Everything listed goes, siblings stay, the install folder disappears after the exit.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"
e2e_start_sandbox exe

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
check "the planted installation is complete" nothing_removed

start_uninstaller "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
confirm="$(wait_for_dialog_window)"
check "the confirm dialog is shown" test -n "$confirm"
sleep 0.5
screenshot_window "$confirm" "$E2E_SHOTS/exe-confirm-96dpi.png"
confirm_size="$(window_size "$confirm")"
check "the confirm window is 400 x 188 at 96 DPI (is $confirm_size)" test "$confirm_size" = "400x188"

# Return activates the focused button: the action button has the focus when the dialog opens.
progress="$(accept_confirm_dialog "$confirm")"
check "the progress dialog is shown" test -n "$progress"
progress_size="$(window_size "$progress")"
check "the progress window is 416 x 274 at 96 DPI (is $progress_size)" test "$progress_size" = "416x274"
sleep 2
screenshot_window "$progress" "$E2E_SHOTS/exe-finished-96dpi.png"
check "the program ends after Done" finish_progress_dialog "$progress"
check "the exit code is 0" wait_for_exit 30
wait_until 3 self_removal_done || true

check "every listed item is gone" everything_removed
check "siblings survive" siblings_survive
check "the client processes are stopped" test -z "$(talvo_running_processes Talvo.exe BrantCollabHost.exe)"
check "no TVO*.tmp file is left in %TEMP%" \
    bash -c "! ls '$TALVO_TEMP' | grep -E -q '^TVO'"
check "the log records the confirmed exe uninstall in the log layout" \
    log_has '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z <Debug> \[[0-9]+:0x[0-9a-f]+\]\[\][A-Za-z]+\.cpp:[0-9]+ runUninstallFlow::isExeInstalled:1$'
check "the log holds the last lines of the run" log_has 'removeOwnFolder::$'
