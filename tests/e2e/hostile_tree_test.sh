#!/usr/bin/env bash
# An install folder that Win32 path parsing gets wrong (trailing dots and spaces, device names,
# a path beyond 260 characters), a read-only file and a folder link to a canary: everything of
# the product goes, nothing is moved to %TEMP%, the canary stays whole, and a diff of the
# prefix's files and registry shows no change outside the product. Then the same uninstall
# with %TEMP% missing and with a 270-character %TEMP%.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"
e2e_start_sandbox hostile

install="$TALVO_LOCAL/BrantEmber"
canary="$TALVO_USER_DIR/Canary"

plant_hostile_tree() {
    mkdir -p "$install/dir." "$install/settings" "$canary/nested"
    echo inside >"$install/dir./inside.txt"
    echo space >"$install/name "
    echo con >"$install/CON.txt"
    echo nul >"$install/nul"
    echo lpt >"$install/LPT1"
    local deep="$install/deep" part
    part="$(printf 'a%.0s' $(seq 1 60))"
    for level in 1 2 3 4 5; do deep="$deep/$part$level"; done
    mkdir -p "$deep"
    echo deep >"$deep/file.txt"
    echo "read only" >"$install/settings/readonly.cfg"
    chmod 444 "$install/settings/readonly.cfg"
    echo canary >"$canary/keep.txt"
    echo canary >"$canary/nested/keep.txt"
    # In another product folder: under Wine no Win32 call removes a Unix folder link, and its
    # folder then stays (the link is checked apart from the names above).
    mkdir -p "$TALVO_LOCAL/BrantTalvoLauncher"
    ln -s "$canary" "$TALVO_LOCAL/BrantTalvoLauncher/link-to-canary"
}

# Files (with their sizes) and the user's registry, without what the run is allowed to change:
# the product's own items, the log folder, the moved-aside names, and Wine's own bookkeeping.
snapshot() {
    local out="$1"
    { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -printf '%p %s\n' 2>/dev/null) || true; } |
        grep -v -E '/AppData/Local/(Programs/Brant Ember|BrantEmberLauncher|BrantEmberLauncher_arm|BrantEmber|BrantTalvoLauncher)( |/)' |
        grep -v -E '/(Desktop/Talvo\.lnk|Start Menu/Programs/Talvo)( |/)' |
        grep -v -E '/Temp/TalvoUninstaller( |/)' | sort >"$out.files" || true
    wine regedit /E "$(winepath -w "$out.reg")" HKEY_CURRENT_USER </dev/null >/dev/null 2>&1 || true
    { iconv -f UTF-16LE -t UTF-8 <"$out.reg" 2>/dev/null || true; } | tr -d '\r' |
        awk '/^\[/ { skip = ($0 ~ /^\[HKEY_CURRENT_USER\\Software\\(Classes\\(brantember|talvo|talvoapp|talvoediscovery|talvoteams|BrantTalvoTeamsProtocol)|Brant Ember Native|Brant\\Ember|Brant Systems, Inc\.\\Talvo Teams|Microsoft\\Internet Explorer\\ProtocolExecute\\talvo|Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrantTalvo|Wine|Microsoft\\Windows\\CurrentVersion\\Explorer)(\\|\])/ || $0 ~ /^\[HKEY_CURRENT_USER\\Console(\\|\])/) }
              !skip && !/^"BrantEmber"=/' >"$out.registry"
}

# run_uninstall NAME: confirm, wait for Done, close; then give the hidden command its time.
run_uninstall() {
    local name="$1" confirm progress
    start_uninstaller "$install/TalvoUninstaller.exe"
    confirm="$(wait_for_dialog_window)"
    check "$name: the confirm dialog is shown" test -n "$confirm"
    sleep 0.5
    progress="$(accept_confirm_dialog "$confirm")"
    check "$name: the progress dialog is shown" test -n "$progress"
    check "$name: the program ends after Done, or Close when the run ended incomplete" end_progress_dialog "$progress"
    check "$name: the exit code is 0" wait_for_exit 30
    for _ in $(seq 1 150); do [ -e "$install" ] || break; sleep 0.1; done
}

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
plant_hostile_tree
# The clients must not count as a change: they run before and are stopped by the uninstall.
snapshot "$TALVO_WINE_ROOT/before"
run_uninstall "hostile names"
if [ -L "$TALVO_LOCAL/BrantTalvoLauncher/link-to-canary" ]; then
    echo "note: Wine keeps the folder link: no Win32 call removes a Unix symlink to a folder"
    check "hostile names: the link's folder holds only the link" \
        test "$(ls -A "$TALVO_LOCAL/BrantTalvoLauncher")" = "link-to-canary"
    # An item left behind keeps the program and its uninstall entry for the next run.
    check "hostile names: the link is named as left behind" log_has '<Warn> .*Left behind: .*link-to-canary$'
    check "hostile names: the program and the uninstall entry stay for the next run" \
        bash -c "[ -e '$install/TalvoUninstaller.exe' ] && wine reg query 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrantTalvo' </dev/null >/dev/null 2>&1"
    rm -f "$TALVO_LOCAL/BrantTalvoLauncher/link-to-canary"
    run_uninstall "hostile names, the link taken away by hand"
else
    check "hostile names: the folder link is gone" is_absent "$TALVO_LOCAL/BrantTalvoLauncher"
fi
check "hostile names: the install folder is gone with all its odd names" is_absent "$install"
check "hostile names: the canary is whole" \
    test "$(cat "$canary/keep.txt" "$canary/nested/keep.txt" 2>/dev/null)" = "$(printf 'canary\ncanary')"
check "hostile names: every listed item is gone" everything_removed
check "hostile names: nothing was moved to %TEMP% (holds: $(ls "$TALVO_TEMP" | tr '\n' ' '))" \
    test "$(ls "$TALVO_TEMP")" = "TalvoUninstaller"
snapshot "$TALVO_WINE_ROOT/after"
check "hostile names: no file outside the product changed" \
    diff "$TALVO_WINE_ROOT/before.files" "$TALVO_WINE_ROOT/after.files"
check "hostile names: no registry key outside the product changed" \
    diff "$TALVO_WINE_ROOT/before.registry" "$TALVO_WINE_ROOT/after.registry"

# temp_case NAME WINDOWS_TEMP
temp_case() {
    local name="$1" temp="$2"
    wine reg add 'HKCU\Environment' /v TEMP /d "$temp" /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Environment' /v TMP /d "$temp" /f </dev/null >/dev/null 2>&1
    plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
    run_uninstall "$name"
    check "$name: every listed item is gone" everything_removed
    check "$name: the own folder is gone" is_absent "$install"
    # Without a usable %TEMP% the program file waits beside the folders until the exit.
    check "$name: no TVO file is left beside the folders" no_temporary_copy_in "$TALVO_LOCAL"
}
no_temporary_copy_in() {
    for _ in $(seq 1 100); do
        ls "$1" | grep -q '^TVO' || return 0
        sleep 0.1
    done
    return 1
}
temp_case "missing %TEMP%" 'C:\missing\temp'
check "missing %TEMP%: nothing made it" is_absent "$WINEPREFIX/drive_c/missing"
long_temp="C:\\$(printf 'b%.0s' $(seq 1 60))"
while [ "${#long_temp}" -lt 270 ]; do long_temp="$long_temp\\$(printf 'c%.0s' $(seq 1 60))"; done
mkdir -p "$(winepath -u "$long_temp" 2>/dev/null)"
temp_case "270-character %TEMP%" "$long_temp"
check "270-character %TEMP%: no TVO file stays in it" \
    test -z "$(ls "$(winepath -u "$long_temp")" | grep -E '^TVO')"
