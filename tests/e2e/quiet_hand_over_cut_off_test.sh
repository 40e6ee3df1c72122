#!/usr/bin/env bash
# A quiet hand-over cut off at any moment leaves nothing in %TEMP%, and the same command
# finishes the uninstall: the waiting program ended while the copy runs (the copy, finding it
# gone, removes its file), both ended, and a second start of the same command while the copy
# runs, which is told that an uninstall is running (1618).
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox quiet-hand-over-cut-off

newer="$TALVO_WINE_ROOT/newer.exe"
e2e_newer_copy "$newer" signed
check "the newer copy is signed" test -s "$newer"
temp_holds_no_program() { ! find "$TALVO_TEMP" -maxdepth 1 \( -name 'TalvoUninstaller.exe*' -o -name 'TVO*.tmp' \) | grep -q .; }
wait_for_clean_temp() { for _ in $(seq 1 30); do temp_holds_no_program && return 0; sleep 0.5; done; return 1; }

# The running processes of this prefix whose command line matches the pattern, by pid: the
# command lines are matched first, so that only a few environments are read.
program_pids() {
    local pid
    for pid in $(pgrep -f -i -- "$1" 2>/dev/null); do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -q -x "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done
    return 0
}
copy_pids() { program_pids 'BrantEmberLauncher[\\/]TalvoUninstaller\.exe( |$)'; }
waiting_program_pids() { program_pids 'BrantEmber[\\/]TalvoUninstaller\.exe( |$)'; }
copy_runs() { [ -n "$(copy_pids)" ]; }
copy_ended() { [ -z "$(copy_pids)" ]; }
# A copy kept busy for a while by many files (PARTS folders of 400), so that the hand-over can
# be cut off, or started again, mid-run.
plant_busy_hand_over() {
    local parts="${1:-20}"
    plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
    mkdir -p "$TALVO_LOCAL/BrantEmberLauncher"
    cp "$newer" "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
    local part
    for part in $(seq 1 "$parts"); do
        mkdir -p "$TALVO_LOCAL/BrantTalvoLauncher/cache/part$part"
        (cd "$TALVO_LOCAL/BrantTalvoLauncher/cache/part$part" && touch $(seq -f 'item%g.dat' 1 400))
    done
}
# finished_by_the_same_command LABEL: the program's file is gone with everything else, or the
# same command run again removes what is left and ends with 0.
finished_by_the_same_command() {
    local label="$1"
    if [ -e "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" ]; then
        run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet" 4
        check "$label: the same command ends with 0" exit_code_is 0
    fi
    check "$label: everything is removed" everything_removed
    check "$label: the install folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"
    check "$label: nothing of either program is in %TEMP%" wait_for_clean_temp
}

# The waiting program is ended while the copy runs: the copy, finding it gone, removes its file.
plant_busy_hand_over
start_with_options "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" /quiet
check "waiting program ended: the copy runs" wait_until 60 copy_runs
kill -9 $(waiting_program_pids) 2>/dev/null || true
check "waiting program ended: the copy ends" wait_until 120 copy_ended
check "waiting program ended: nothing of either program is in %TEMP%" wait_for_clean_temp
finished_by_the_same_command "waiting program ended"

# Both are ended mid-run.
plant_busy_hand_over
start_with_options "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" /quiet
check "both ended: the copy runs" wait_until 60 copy_runs
sleep 1
kill -9 $(copy_pids) $(waiting_program_pids) 2>/dev/null || true
check "both ended: the copy is gone" wait_until 30 copy_ended
check "both ended: nothing of either program is in %TEMP%" wait_for_clean_temp
finished_by_the_same_command "both ended"

# A second start of the same command while the copy is inside its flow is told that an
# uninstall is running. The copy deletes enough files to outlast the second start, and the
# check that it still ran afterwards keeps the case from passing on a copy that had finished.
plant_busy_hand_over 100
rm -rf "$TALVO_TEMP/TalvoUninstaller"
start_with_options "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" /quiet
first=$E2E_PID
check "second start: the copy is inside its flow" wait_until 60 log_has '<Info> .*Progress 20%$'
run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet"
check "second start: the copy still ran when the second start ended" copy_runs
check "second start: exit code 1618" exit_code_is 1618
E2E_PID=$first
check "second start: the first run ends" wait_for_exit 180
check "second start: the log has a line for the refused start" log_has '<Info> .*Exit code 1618: another uninstall is running$'
check "second start: everything is removed" everything_removed
check "second start: nothing of either program is in %TEMP%" wait_for_clean_temp
