#!/usr/bin/env bash
# An unsigned newer copy waits in the update folder: it is never started, the refusal is
# logged with its path and reason, and the program runs its own uninstall to the end.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"
e2e_start_sandbox refused

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
candidate="$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
check "the newer copy is stamped 9.0.0.0" e2e_newer_copy "$candidate"

start_uninstaller "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
confirm="$(wait_for_dialog_window)"
check "the confirm dialog is shown" test -n "$confirm"
windows_candidate="$TALVO_WIN_LOCAL\\BrantEmberLauncher\\TalvoUninstaller.exe"
check "the refusal is logged with the reason and the path" \
    log_has "<Warn> .*Newer copy not started \\(not signed\\): $(printf '%s' "$windows_candidate" | sed 's/[\\.]/\\&/g')\$"
sleep 0.5
screenshot_window "$confirm" "$E2E_SHOTS/refused-newer-copy-confirm.png"
progress="$(accept_confirm_dialog "$confirm")"
check "the progress dialog is shown" test -n "$progress"
check "the program ends after Done" finish_progress_dialog "$progress"
check "the exit code is 0" wait_for_exit 30
wait_until 3 self_removal_done || true
check "every listed item is gone" everything_removed
check "siblings survive" siblings_survive
check "the own install folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"
check "the newer copy never ran" log_lacks 'In update folder'
