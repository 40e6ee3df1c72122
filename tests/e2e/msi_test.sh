#!/usr/bin/env bash
# With only an MSI installation, confirming opens the Control Panel's program list and
# removes nothing.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"
e2e_start_sandbox msi

plant_msi_installation "$E2E_EXE"
start_uninstaller "$TALVO_USER_DIR/Talvo MSI/TalvoUninstaller.exe"
confirm="$(wait_for_dialog_window)"
check "the confirm dialog is shown" test -n "$confirm"
sleep 0.5
screenshot_window "$confirm" "$E2E_SHOTS/msi-confirm-96dpi.png"
send_key "$confirm" Return
check "the program ends" wait_for_exit 15

programs_window=""
for _ in $(seq 1 100); do
    programs_window="$(xdotool search --onlyvisible --name 'Add/Remove Programs' 2>/dev/null | head -n 1 || true)"
    [ -n "$programs_window" ] && break
    sleep 0.2
done
check "Wine's Add/Remove Programs window opens" test -n "$programs_window"
[ -n "$programs_window" ] && screenshot_window "$programs_window" "$E2E_SHOTS/msi-control-panel.png"
check "the MSI marks are untouched" talvo_registry_has_key 'Software\Brant Ember Native'
check "the program stays in its folder" test -e "$TALVO_USER_DIR/Talvo MSI/TalvoUninstaller.exe"
check "the log records the confirmed MSI case" log_has 'runUninstallFlow::isExeInstalled:0$'
