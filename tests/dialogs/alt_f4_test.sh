#!/usr/bin/env bash
# Once the uninstall has finished, one Alt+F4 on the progress dialog ends the program as Done
# does: exit code 0, everything removed, the own folder gone after the exit.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/e2e-lib.sh"
e2e_start_sandbox altf4

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
start_uninstaller "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
confirm="$(wait_for_dialog_window)"
sleep 0.5
progress="$(accept_confirm_dialog "$confirm")"
check "the progress dialog is shown" test -n "$progress"
# Alt+F4 does nothing while the uninstall runs: wait until the worker has reported its end.
for _ in $(seq 1 600); do log_has 'onUninstallFinished::$' && break; sleep 0.1; done
sleep 1
screenshot_window "$progress" "$E2E_SHOTS/altf4-finished.png"
send_key "$progress" alt+F4
check "one Alt+F4 ends the program with exit code 0" wait_for_exit 15
wait_until 3 self_removal_done || true
check "every listed item is gone" everything_removed
check "the own folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"
check "the log holds the last lines of the run" log_has 'removeOwnFolder::$'
