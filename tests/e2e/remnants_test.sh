#!/usr/bin/env bash
# "Nothing installed" only when nothing of the product is left: items without the uninstall
# entry (a run cut off between the entry's removal and self-removal) are removed with 0, and a
# run with %TEMP% inside a product folder, where the run's own log lies, can finish.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox remnants

install="$TALVO_LOCAL/BrantEmber"
exe="$install/TalvoUninstaller.exe"
entry='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'
nothing_in() { ! find "$1" -maxdepth 1 -iname 'TVO*.tmp' 2>/dev/null | grep -q .; }

# Everything but the entry, as a run cut off right after the entry's removal leaves it.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
wine reg delete "$entry" /f </dev/null >/dev/null 2>&1
check "the entry is gone" talvo_registry_lacks_key 'Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'
run_quiet "$exe" /quiet 2
check "without the entry: exit code 0" exit_code_is 0
check "without the entry: the log says what it found" log_has '<Info> .*Exit code 0: removed$'
check "without the entry: everything is removed" everything_removed
check "without the entry: the install folder is gone" is_absent "$install"
check "without the entry: nothing of the program is in %TEMP%" wait_until 15 nothing_in "$TALVO_TEMP"

# Only the program and its folder are left.
mkdir -p "$install"
cp "$E2E_EXE" "$exe"
run_quiet "$exe" /quiet 2
check "only the program left: exit code 0" exit_code_is 0
check "only the program left: its folder goes" wait_until 15 is_absent "$install"

# Nothing at all: a copy from elsewhere is told so.
run_quiet "$E2E_EXE" /quiet
check "nothing left: exit code 1605" exit_code_is 1605

# %TEMP% inside the install folder: the log lies in a folder that goes.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
inner_temp_win="$TALVO_WIN_LOCAL\\BrantEmber\\Temp"
mkdir -p "$install/Temp"
wine reg add 'HKCU\Environment' /v TEMP /t REG_SZ /d "$inner_temp_win" /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Environment' /v TMP /t REG_SZ /d "$inner_temp_win" /f </dev/null >/dev/null 2>&1
usual_log_before="$(md5sum <"$TALVO_LOG" 2>/dev/null || true)"
run_quiet "$exe" /quiet 2
first_exit="$QUIET_EXIT"
usual_log_after="$(md5sum <"$TALVO_LOG" 2>/dev/null || true)"
if [ -e "$exe" ]; then
    run_quiet "$exe" /quiet 2
fi
wine reg delete 'HKCU\Environment' /v TEMP /f </dev/null >/dev/null 2>&1
wine reg delete 'HKCU\Environment' /v TMP /f </dev/null >/dev/null 2>&1
check "temp inside: the run logged inside the install folder, not in the usual %TEMP%" test "$usual_log_before" = "$usual_log_after"
check "temp inside: the run ends with 0 ($first_exit)" test "$first_exit" = 0
check "temp inside: everything is removed" everything_removed
check "temp inside: the install folder and the temporary folder in it are gone" wait_until 15 is_absent "$install"
check "temp inside: no moved program is left beside the folders" wait_until 15 nothing_in "$TALVO_LOCAL"
