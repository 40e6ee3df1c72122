#!/usr/bin/env bash
# Started through a drive letter mapped onto %LOCALAPPDATA% (what subst makes), the program
# still knows its own file, its folder and the client's images for what they are: it removes
# everything and ends with 0 instead of finding itself "left behind" under the other name.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox mapped-drive

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
ln -s "$TALVO_LOCAL" "$WINEPREFIX/dosdevices/t:"
check "the drive letter shows the install folder" test -f "$WINEPREFIX/dosdevices/t:/BrantEmber/TalvoUninstaller.exe"
nothing_in_temp() { ! find "$TALVO_TEMP" -maxdepth 1 -iname 'TVO*.tmp' | grep -q .; }

run_quiet 'T:\BrantEmber\TalvoUninstaller.exe' /quiet 2
check "exit code 0" exit_code_is 0
check "the log does not name the program's own file as left" log_lacks 'Left behind: .*TalvoUninstaller\.exe$'
check "everything is removed" everything_removed
check "the install folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"
check "nothing of the program is in %TEMP%" wait_until 15 nothing_in_temp
rm -f "$WINEPREFIX/dosdevices/t:"
