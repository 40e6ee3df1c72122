#!/usr/bin/env bash
# Runs that must end at once without a window: nothing installed, a program outside the
# known folders, and a second start while a dialog is shown.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"
e2e_start_sandbox refusal

ends_at_once_without_window() {
    start_uninstaller "$1"
    wait_for_exit 20 || return 1
    [ -z "$(find_dialog_window)" ]
}

# A copy outside the product's folders with nothing installed. (A lone program in a product
# folder is something of the product: it offers to remove itself.)
mkdir -p "$TALVO_USER_DIR/Elsewhere"
cp "$E2E_EXE" "$TALVO_USER_DIR/Elsewhere/TalvoUninstaller.exe"
check "not installed: ends with exit code 0 and no window" \
    ends_at_once_without_window "$TALVO_USER_DIR/Elsewhere/TalvoUninstaller.exe"
check "not installed: logged" log_has '<Error> .*:Not installed$'

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
check "outside the known folders: ends with exit code 0 and no window" \
    ends_at_once_without_window "$TALVO_USER_DIR/Elsewhere/TalvoUninstaller.exe"
check "outside the known folders: logged" log_has '<Error> .*:Not run in install or update folder$'

start_uninstaller "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
first_pid=$E2E_PID
first_window="$(wait_for_dialog_window)"
check "the first start shows its confirm dialog" test -n "$first_window"
start_uninstaller "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
check "a second start ends at once with exit code 0" wait_for_exit 20
check "the first dialog is still shown" kill -0 "$first_pid"
E2E_PID=$first_pid
send_key "$first_window" Escape
check "the first program ends after Escape" wait_for_exit 15
check "nothing is removed" nothing_removed
