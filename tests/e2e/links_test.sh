#!/usr/bin/env bash
# A Unix link to a file and one to a folder, planted in a product folder, each pointing at a
# canary outside: an interactive and a quiet uninstall leave both canaries whole. Wine shows
# the file link as a plain file whose handle is its target, and no Win32 call removes either
# link itself: both stay, alone in their folder, and the log names them. Last, a quiet start
# through the 8.3 name of the install folder behaves as a start through the long name.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox links

install="$TALVO_LOCAL/BrantEmber"
links_folder="$TALVO_LOCAL/BrantEmberLauncher"
canary="$TALVO_USER_DIR/Canary"

plant_links() {
    mkdir -p "$canary/folder" "$links_folder"
    echo canary >"$canary/file.txt"
    echo canary >"$canary/folder/keep.txt"
    ln -sfn "$canary/file.txt" "$links_folder/file-link.txt"
    ln -sfn "$canary/folder" "$links_folder/folder-link"
    echo data >"$links_folder/data.txt"
}

canaries_whole() { [ "$(cat "$canary/file.txt" "$canary/folder/keep.txt" 2>/dev/null)" = "$(printf 'canary\ncanary')" ]; }

# What became of the links. A link that stays is an item left behind, so the program and its
# uninstall entry stay for the next run; the links are then taken away by hand, and a second
# (quiet) run finishes the uninstall.
report_links() {
    local name="$1" link kept=0
    for link in file-link.txt folder-link; do
        if [ -L "$links_folder/$link" ]; then echo "  $name: $link stays"; kept=1; else echo "  $name: $link removed"; fi
    done
    check "$name: the links' folder holds nothing but the links" \
        test -z "$(ls -A "$links_folder" 2>/dev/null | grep -v -x -e file-link.txt -e folder-link)"
    if [ "$kept" = 1 ]; then
        check "$name: the program and the uninstall entry stay for the next run" \
            bash -c "[ -e '$install/TalvoUninstaller.exe' ] && wine reg query 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrantTalvo' </dev/null >/dev/null 2>&1"
        rm -f "$links_folder/file-link.txt" "$links_folder/folder-link"
        run_quiet "$install/TalvoUninstaller.exe" "/quiet" 4
        check "$name: the next run, the links taken away, ends with 0" exit_code_is 0
        for _ in $(seq 1 150); do [ -e "$install" ] || break; sleep 0.1; done
    fi
    rmdir "$links_folder" 2>/dev/null || true
}

run_interactive() {
    local confirm progress
    start_uninstaller "$install/TalvoUninstaller.exe"
    confirm="$(wait_for_dialog_window)"
    check "interactive: the confirm dialog is shown" test -n "$confirm"
    sleep 0.5
    progress="$(accept_confirm_dialog "$confirm")"
    check "interactive: the progress dialog is shown" test -n "$progress"
    check "interactive: the program ends after Done, or Close when the run ended incomplete" end_progress_dialog "$progress"
    check "interactive: the exit code is 0" wait_for_exit 30
    for _ in $(seq 1 150); do [ -e "$install" ] || break; sleep 0.1; done
}

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
plant_links
run_interactive
check "interactive: both canaries are whole" canaries_whole
check "interactive: the file beside the links is gone" is_absent "$links_folder/data.txt"
check "interactive: the file link is logged as left in place" \
    log_has '<Warn> .*Left in place, it leads outside the folder: .*BrantEmberLauncher\\file-link\.txt$'
check "interactive: the folder link is logged as left in place" \
    log_has '<Warn> .*Left in place, it leads outside the folder: .*BrantEmberLauncher\\folder-link$'
report_links interactive
check "interactive: every listed item is gone" everything_removed

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
plant_links
run_quiet "$install/TalvoUninstaller.exe" "/quiet" 4
# The links stay, so the quiet run reports items left behind in its exit code.
echo "  quiet: exit code $QUIET_EXIT"
if [ -L "$links_folder/file-link.txt" ] || [ -L "$links_folder/folder-link" ]; then
    check "quiet: links left behind end with 1603" exit_code_is 1603
fi
check "quiet: both canaries are whole" canaries_whole
check "quiet: the file beside the links is gone" is_absent "$links_folder/data.txt"
check "quiet: the file link is logged as left in place" log_has '<Warn> .*BrantEmberLauncher\\file-link\.txt$'
report_links quiet
check "quiet: every listed item is gone" everything_removed

# The 8.3 name, as Wine makes it for "BrantEmber".
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
printf '@for %%%%I in ("%s") do @echo %%%%~sI\r\n' "$(winepath -w "$install/TalvoUninstaller.exe")" \
    >"$TALVO_WINE_ROOT/short-name.bat"
short_exe="$(wine cmd /c "$(winepath -w "$TALVO_WINE_ROOT/short-name.bat")" </dev/null 2>/dev/null | tr -d '\r' | tail -n 1)"
echo "  short path: $short_exe"
if [ -z "$short_exe" ] || [[ "$short_exe" == *'\BrantEmber\'* ]]; then
    echo "note: Wine gave no 8.3 name for the install folder; the short-name start is not checked"
else
    run_quiet "$short_exe" "/quiet" 4
    check "8.3 start: the exit code is 0" exit_code_is 0
    check "8.3 start: every listed item is gone" everything_removed
    check "8.3 start: the own folder is gone after the exit" is_absent "$install"
    check "8.3 start: the own file was not moved aside" test -z "$(ls "$TALVO_TEMP" | grep -i -e '^TalvoUninstaller\.exe[0-9]' -e '^TALVOU~1')"
fi
