#!/usr/bin/env bash
# The local application-data folder named otherwise than at the installation (here a long path
# set in the user's shell folders): the product's folders are not where the uninstall looks for
# them, but the install folder the entry names still holds the product, so the run ends with
# 1603 and keeps the entry instead of claiming a removal.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox unnamed-folders

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
long_folder="$TALVO_USER_DIR/$(printf 'x%.0s' $(seq 1 120))/$(printf 'y%.0s' $(seq 1 120))"
mkdir -p "$long_folder"
wine reg add "$shell_folders" /v 'Local AppData' /t REG_EXPAND_SZ /d "$(winepath -w "$long_folder")" /f </dev/null >/dev/null 2>&1
run_quiet "$TALVO_WIN_LOCAL\\BrantEmber\\TalvoUninstaller.exe" /quiet 2
check "exit code 1603" exit_code_is 1603
check "the log names what is left in the install folder" log_has '<Warn> .*Left behind: .*\\BrantEmber\\settings\.json$'
check "the uninstall entry is kept" talvo_registry_has_key 'Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'
check "the installed program stays" test -f "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
