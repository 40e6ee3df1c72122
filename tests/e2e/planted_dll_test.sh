#!/usr/bin/env bash
# DLLs planted beside the program, with native DLLs preferred over Wine's own: none of the
# DLLs that the program loads itself may come from its folder during a whole uninstall.
# propsys.dll is the one exception, and only under Wine: Wine's GDI+ reaches it through
# windowscodecs, whose imports Wine searches in the application folder when it finds only its
# own placeholder in System32. The test shows that load and tells it apart.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox planted

planted=(version gdiplus uxtheme oleacc dwmapi wintrust shlwapi comctl32 propsys)
dll="$TALVO_WINE_ROOT/planted.dll"
x86_64-w64-mingw32-gcc -O2 -shared -o "$dll" "$talvo_root/tests/support/planted_dll/PlantedDll.c"

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
install="$TALVO_LOCAL/BrantEmber"
for name in "${planted[@]}"; do cp "$dll" "$install/$name.dll"; done
plant_log="$TALVO_USER_DIR/planted-loads.txt"
export TALVO_PLANT_LOG="$(winepath -w "$plant_log")"
native_first="$(IFS=,; echo "${planted[*]}")=n,b"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$native_first"

# The control: a program of the test's own, in a folder of its own, loads a planted version.dll
# on purpose. Its line in the plant log shows that the log and the preference for planted DLLs
# work, so that an empty log below means that nothing was loaded.
control="$TALVO_USER_DIR/plant-control"
mkdir -p "$control"
cp "$dll" "$control/version.dll"
x86_64-w64-mingw32-gcc -O2 -municode -mwindows -o "$control/LoadPlanted.exe" \
    "$talvo_root/tests/support/planted_dll/LoadPlanted.c"
(cd "$control" && wine "$control/LoadPlanted.exe" version.dll </dev/null >/dev/null 2>&1) || true
control_loaded() { tr -d '\r' <"$plant_log" 2>/dev/null | grep -q -i -F 'plant-control\version.dll'; }
check "the control: a planted DLL loaded on purpose is in the plant log" control_loaded

start_uninstaller "$install/TalvoUninstaller.exe"
confirm="$(wait_for_dialog_window)"
check "the confirm dialog is shown" test -n "$confirm"
sleep 0.5
progress="$(accept_confirm_dialog "$confirm")"
check "the progress dialog is shown" test -n "$progress"
check "the program ends after Done, or Close when the run ended incomplete" end_progress_dialog "$progress"
check "the exit code is 0" wait_for_exit 30

# One line per planted DLL that some process of the run loaded, as its file name.
loaded="$(tr -d '\r' <"$plant_log" 2>/dev/null | grep -v -i -F 'plant-control\' | sed 's/.*\\//' | tr 'A-Z' 'a-z' | sort -u)"
echo "planted DLLs loaded: $(echo ${loaded:-none})"
not_loaded() { ! grep -q -x "$1.dll" <<<"$loaded"; }
for name in "${planted[@]}"; do
    [ "$name" = propsys ] && continue
    check "$name.dll is never loaded from the program's folder" not_loaded "$name"
done
if ! not_loaded propsys; then
    echo "note: propsys.dll was loaded from the program's folder by Wine's windowscodecs (see SafeDllSearch.cpp)"
    # A DLL in use cannot be deleted: the run names it and keeps itself and its uninstall entry,
    # and a later run that does not load it finishes.
    check "the loaded propsys.dll is named as left behind" log_has '<Warn> .*Left behind: .*propsys\.dll$'
    check "the program stays for the next run" test -e "$install/TalvoUninstaller.exe"
    check "the uninstall entry stays for the next run" \
        talvo_registry_has_key 'Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES%;$native_first}"
    run_quiet "$install/TalvoUninstaller.exe" "/quiet" 4
    check "the next run, with Wine's own DLLs preferred again, ends with 0" exit_code_is 0
    for _ in $(seq 1 150); do [ -e "$install" ] || break; sleep 0.1; done
fi
check "every listed item is gone" everything_removed
