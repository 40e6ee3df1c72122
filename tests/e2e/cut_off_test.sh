#!/usr/bin/env bash
# A quiet run ended with TerminateProcess at four points (processes just ended, inside the
# registry step, inside the folder step, inside the shortcut step), then started again from the
# install folder, interactively and quietly: the second run finishes, everything goes, exit 0,
# and the own folder goes after it. The uninstall entry is the last item removed, so each cut
# leaves it (and with it the program's eligibility) in place.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox cut-off

install="$TALVO_LOCAL/BrantEmber"
exe="$install/TalvoUninstaller.exe"
uninstall_entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'

# Thousands of keys under one protocol key and thousands of files in a product folder and in
# the Start-menu folder give each step a window of about a second or more under Wine.
plant_large_items() {
    local reg_file="$TALVO_WINE_ROOT/large.reg" folder
    if [ ! -e "$reg_file" ]; then
        {
            echo 'REGEDIT4'
            for index in $(seq 1 4000); do
                printf '\n[HKEY_CURRENT_USER\\Software\\Classes\\talvoteams\\cache\\entry%d]\n"Data"="%d"\n' "$index" "$index"
            done
        } >"$reg_file"
    fi
    wine regedit /s "$(winepath -w "$reg_file")" </dev/null >/dev/null 2>&1
    for folder in "$TALVO_LOCAL/BrantEmberLauncher_arm/cache" "$TALVO_PROGRAMS/Talvo/Archive"; do
        mkdir -p "$folder"
        (cd "$folder" && for part in $(seq 1 40); do
            mkdir -p "part$part" && (cd "part$part" && touch $(seq -f 'item%g.dat' 1 150))
        done)
    done
}

log_lines() { log_text | grep -c -E -- "$1" || true; }

# Cut-off points: each waits until the quiet run is there, and prints what it waited for.
after_processes() {
    wait_for_log '<Info> .*Ended process .*Talvo\.exe$' && echo "the client processes ended"
}
inside_registry() {
    wait_for_log 'Progress 20%$' && echo "progress 20% logged, registry step running"
}
inside_folders() {
    wait_for_log 'Progress 40%$' && wait_for_gone "$TALVO_LOCAL/Programs/Brant Ember" &&
        echo "first application-data folder gone, folder step running"
}
inside_shortcuts() {
    wait_for_log 'Progress 80%$' && echo "progress 80% logged, shortcut step running"
}
wait_for_log() {
    for _ in $(seq 1 600); do
        log_has "$1" && return 0
        kill -0 "$E2E_PID" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}
wait_for_gone() {
    for _ in $(seq 1 600); do
        [ -e "$1" ] || return 0
        sleep 0.02
    done
    return 1
}

# Ends the program as Task Manager or a deployment tool's time-out does: TerminateProcess.
terminate_program() {
    wine taskkill /f /im TalvoUninstaller.exe </dev/null >/dev/null 2>&1 || true
    wait_for_exit 20 >/dev/null 2>&1 || true
}

rerun_interactive() {
    local confirm progress
    start_uninstaller "$exe"
    confirm="$(wait_for_dialog_window)" || return 1
    sleep 0.5
    progress="$(accept_confirm_dialog "$confirm")" || return 1
    finish_progress_dialog "$progress" && wait_for_exit 30
}

rerun_quiet() {
    run_quiet "$exe" /quiet
    exit_code_is 0
}

own_folder_goes() {
    for _ in $(seq 1 100); do
        [ -e "$install" ] || return 0
        sleep 0.1
    done
    return 1
}

# cut_row CUT_POINT RERUN_MODE
cut_row() {
    local point="$1" mode="$2" name="$1, then $2" reached state
    plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
    plant_large_items
    rm -f "$TALVO_LOG"
    start_with_options "$exe" /quiet
    reached="$("$point")" || reached=""
    terminate_program
    check "$name: the cut-off point was reached (${reached:-not reached})" test -n "$reached"
    state="$(show_installation_state | grep -c present || true)"
    echo "  at the cut: $state items present; Run value $(talvo_registry_has_value 'Software\Microsoft\Windows\CurrentVersion\Run' BrantEmber && echo present || echo removed)"
    check "$name: the uninstall entry survives the cut" talvo_registry_has_key "$uninstall_entry"
    check "$name: the Run value went first" \
        bash -c "! wine reg query 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run' /v BrantEmber </dev/null >/dev/null 2>&1"
    check "$name: the second run finishes with 0" "rerun_$mode"
    check "$name: every listed item is gone" everything_removed
    check "$name: the own folder is gone" own_folder_goes
    check "$name: nothing of the client was moved to %TEMP%" \
        bash -c "! ls '$TALVO_TEMP' | grep -E -q '^(Talvo|TalvoUninstaller|BrantCollabHost)\\.exe[0-9]+$'"
}

for point in after_processes inside_registry inside_folders inside_shortcuts; do
    for mode in interactive quiet; do
        cut_row "$point" "$mode"
    done
done
check "siblings survive" siblings_survive
