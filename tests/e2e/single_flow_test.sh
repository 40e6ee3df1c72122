#!/usr/bin/env bash
# Several starts at once or a tenth of a second apart: exactly one confirm dialog; the other
# starts end without a window and change nothing. (Their "Uninstall already running" line is
# shown by the flow's own test: starts this close together write over each other's log.)
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"
e2e_start_sandbox single

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
exe="$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
log_folder="$TALVO_TEMP/TalvoUninstaller"

# Every log file of the folder, since each start moves the previous run's file aside.
all_logs() { cat "$log_folder"/*.txt 2>/dev/null | tr -d '\r'; }
count_in_logs() { all_logs | grep -c -E -- "$1" || true; }
visible_dialogs() { xdotool search --onlyvisible --name '^Talvo' 2>/dev/null | wc -l; }
running_starts() {
    local pid count=0
    for pid in "${start_pids[@]}"; do kill -0 "$pid" 2>/dev/null && count=$((count + 1)); done
    echo "$count"
}
# Waits until only one of the starts is left; its pid goes to E2E_PID.
wait_for_one_left() {
    local pid
    for _ in $(seq 1 300); do
        if [ "$(running_starts)" = 1 ]; then
            for pid in "${start_pids[@]}"; do kill -0 "$pid" 2>/dev/null && E2E_PID=$pid; done
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# start_several COUNT GAP_SECONDS
start_several() {
    start_pids=()
    rm -rf "$log_folder"
    for _ in $(seq 1 "$1"); do
        start_uninstaller "$exe"
        start_pids+=("$E2E_PID")
        sleep "$2"
    done
}

# run_case COUNT GAP: the case ends with the one dialog left open, its pid in E2E_PID.
run_case() {
    local count="$1" gap="$2" name="$1 starts $2 s apart" window
    start_several "$count" "$gap"
    window="$(wait_for_dialog_window)"
    check "$name: a confirm dialog is shown" test -n "$window"
    check "$name: all starts but one end by themselves" wait_for_one_left
    sleep 1
    check "$name: exactly one dialog is shown (is $(visible_dialogs))" test "$(visible_dialogs)" = 1
    check "$name: nothing is removed yet" nothing_removed
    case_window="$window"
}

for setting in "2 0" "3 0" "2 0.1" "3 0.1"; do
    run_case $setting
    send_key "$case_window" Escape
    check "$setting: the remaining program ends after Escape" wait_for_exit 15
    check "$setting: nothing is removed after Escape" nothing_removed
done

# Accepted this time: one worker and one self-removal.
run_case 3 0.1
screenshot_window "$case_window" "$E2E_SHOTS/single-flow-confirm.png"
send_key "$case_window" Return
sleep 0.5
progress="$(wait_for_dialog_window 200 "$case_window")"
check "accepted: the progress dialog is shown" test -n "$progress"
check "accepted: the program ends after Done" finish_progress_dialog "$progress"
check "accepted: the exit code is 0" wait_for_exit 30
wait_until 3 self_removal_done || true
check "accepted: every listed item is gone" everything_removed
check "accepted: one uninstall ran" test "$(count_in_logs 'runUninstallFlow::isExeInstalled:1$')" = 1
check "accepted: one self-removal ran" test "$(count_in_logs 'removeOwnFolder::$')" = 1
check "accepted: the install folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"
