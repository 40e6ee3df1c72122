#!/usr/bin/env bash
# A newer copy of the same publisher waits in the update folder, but no process can be made
# from it: in both modes the program logs a Warn line with the reason and then runs its own
# uninstall to the end, exactly as for a refused copy.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox unstartable-copy

# Stamped 9.0.0.0 and marked as a DLL, then signed with the program's own certificate.
unstartable="$TALVO_WINE_ROOT/unstartable.exe"
e2e_newer_copy "$unstartable" unstartable signed
check "the unstartable copy is signed" test -s "$unstartable"

candidate_win="$TALVO_WIN_LOCAL\\BrantEmberLauncher\\TalvoUninstaller.exe"
warn_line="<Warn> .*Newer copy not started \\(cannot be started, error [0-9]+\\): $(printf '%s' "$candidate_win" | sed 's/[\\.]/\\&/g')\$"
temp_holds_no_program() { ! find "$TALVO_TEMP" -maxdepth 1 \( -name 'TalvoUninstaller.exe*' -o -name 'TVO*.tmp' \) | grep -q .; }

# Interactive: the Warn line, then the confirm dialog and the whole uninstall.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
cp "$unstartable" "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
start_uninstaller "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
confirm="$(wait_for_dialog_window)"
check "interactive: the confirm dialog is shown" test -n "$confirm"
check "interactive: the failed start is logged with the reason and the path" log_has "$warn_line"
check "interactive: the Warn line comes before the flow" \
    bash -c "tr -d '\r' <'$TALVO_LOG' | grep -n -E 'Newer copy not started|isExeInstalled|runUninstallFlow' | head -1 | grep -q 'Newer copy not started'"
progress="$(accept_confirm_dialog "$confirm")"
check "interactive: the progress dialog is shown" test -n "$progress"
check "interactive: the program ends after Done" finish_progress_dialog "$progress"
check "interactive: the exit code is 0" wait_for_exit 30
sleep 3
check "interactive: every listed item is gone" everything_removed
check "interactive: the own install folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"
check "interactive: the copy never ran" log_lacks 'In update folder'

# Quiet: the same Warn line, then the quiet flow removes everything and ends with 0.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
cp "$unstartable" "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet" 3
check "quiet: exit code 0" exit_code_is 0
check "quiet: no window" no_new_window
check "quiet: the failed start is logged with the reason and the path" log_has "$warn_line"
check "quiet: the program's own flow ran" log_has '<Info> .*Exit code 0: removed$'
check "quiet: every listed item is gone" everything_removed
check "quiet: the own install folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"
check "quiet: the copy never ran" log_lacks 'In update folder'
check "quiet: nothing of the program is left in %TEMP%" temp_holds_no_program
