# Shared by the cut-off tests: a quiet run ended with TerminateProcess inside a step, then started
# again (cut_row). Source after quiet-lib.sh and e2e_start_sandbox.

install="$TALVO_LOCAL/BrantEmber"
exe="$install/TalvoUninstaller.exe"
uninstall_entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'

# Thousands of keys under one protocol key, or thousands of files in a product folder or in the
# Start-menu folder, give the step that is cut a window of a second or more under Wine.
plant_registry_tree() {
    local reg_file="$TALVO_WINE_ROOT/large.reg"
    if [ ! -e "$reg_file" ]; then
        {
            echo 'REGEDIT4'
            for index in $(seq 1 6000); do
                printf '\n[HKEY_CURRENT_USER\\Software\\Classes\\talvoteams\\cache\\entry%d]\n"Data"="%d"\n' "$index" "$index"
            done
        } >"$reg_file"
    fi
    wine regedit /s "$(winepath -w "$reg_file")" </dev/null >/dev/null 2>&1
}
plant_file_tree() {
    mkdir -p "$1"
    (cd "$1" && for part in $(seq 1 40); do
        mkdir -p "part$part" && (cd "part$part" && touch $(seq -f 'item%g.dat' 1 150))
    done)
}

wait_for_log() {
    for _ in $(seq 1 1000); do
        [ -e "$TALVO_LOG" ] && log_has "$1" && return 0
        kill -0 "$E2E_PID" 2>/dev/null || return 1
        sleep 0.01
    done
    return 1
}
wait_for_gone() {
    for _ in $(seq 1 1000); do
        [ -e "$1" ] || return 0
        sleep 0.01
    done
    return 1
}
registry_key_left() {
    local key
    for key in "${TALVO_REGISTRY_KEYS[@]:1}"; do talvo_registry_has_key "$key" && return 0; done
    return 1
}
all_folders_there() {
    local folder
    for folder in "${TALVO_APP_FOLDERS[@]}"; do [ -e "$TALVO_LOCAL/$folder" ] || return 1; done
}

# Each cut-off point: what to plant, when to cut, and how to tell afterwards that the cut fell
# inside that step.
plant_after_processes() { plant_registry_tree; }
reach_after_processes() { wait_for_log '<Info> .*Ended process .*Talvo\.exe$'; }
inside_after_processes() { registry_key_left && all_folders_there; }

plant_inside_registry() { plant_registry_tree; }
reach_inside_registry() { wait_for_log 'Progress 20%$'; }
inside_inside_registry() { log_lacks 'Progress 40%$' && registry_key_left && all_folders_there; }

plant_inside_folders() { plant_file_tree "$TALVO_LOCAL/BrantEmberLauncher_arm/cache"; }
reach_inside_folders() { wait_for_log 'Progress 40%$' && wait_for_gone "$TALVO_LOCAL/Programs/Brant Ember"; }
inside_inside_folders() { log_lacks 'Progress 80%$' && [ -e "$TALVO_LOCAL/BrantEmberLauncher_arm" ]; }

plant_inside_shortcuts() { plant_file_tree "$TALVO_PROGRAMS/Talvo/Archive"; }
reach_inside_shortcuts() { wait_for_log 'Progress 80%$'; }
inside_inside_shortcuts() { [ -e "$TALVO_PROGRAMS/Talvo/Archive" ] && [ ! -e "$TALVO_LOCAL/BrantTalvoLauncher" ]; }

# Ends the program as Task Manager or a deployment tool's time-out does: killing its Wine
# process stops it where it stands, like TerminateProcess, and at once, where starting
# taskkill /f would take longer than some of the windows.
terminate_program() {
    kill -KILL "$E2E_PID" 2>/dev/null || true
    wait_for_exit 20 >/dev/null 2>&1 || true
}

rerun_interactive() {
    local confirm progress
    start_uninstaller "$rerun_exe"
    confirm="$(wait_for_dialog_window)" || return 1
    sleep 0.5
    progress="$(accept_confirm_dialog "$confirm")" || return 1
    finish_progress_dialog "$progress" && wait_for_exit 30
}

rerun_quiet() {
    run_quiet "$rerun_exe" /quiet
    exit_code_is 0
}

own_folder_goes() {
    for _ in $(seq 1 100); do
        [ -e "$(dirname "$rerun_exe")" ] || return 0
        sleep 0.1
    done
    return 1
}

# cut_row CUT_POINT RERUN_MODE [RERUN_FOLDER]: the cut run always starts from the install folder.
cut_row() {
    local point="$1" mode="$2" rerun_folder="${3:-$install}" name="$1, then $2"
    rerun_exe="$rerun_folder/TalvoUninstaller.exe"
    [ "$rerun_folder" = "$install" ] || name="$name from the update folder"
    plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
    cp "$E2E_EXE" "$rerun_exe" 2>/dev/null || true
    "plant_$point"
    rm -f "$TALVO_LOG"
    start_with_options "$exe" /quiet
    check "$name: the run gets there" "reach_$point"
    terminate_program
    check "$name: the cut fell inside that step" "inside_$point"
    echo "  at the cut:$(show_installation_state | grep present | sed 's/^ *present *//' | tr '\n' ';')"
    check "$name: the uninstall entry survives the cut" talvo_registry_has_key "$uninstall_entry"
    check "$name: the Run value went first" \
        talvo_registry_lacks_value 'Software\Microsoft\Windows\CurrentVersion\Run' BrantEmber
    check "$name: the second run finishes with 0" "rerun_$mode"
    check "$name: every listed item is gone" everything_removed
    check "$name: the own folder is gone" own_folder_goes
    check "$name: nothing of the client was moved to %TEMP%" \
        bash -c "! ls '$TALVO_TEMP' | grep -E -q '^(Talvo|TalvoUninstaller|BrantCollabHost)\\.exe[0-9]+$'"
}
