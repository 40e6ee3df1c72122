#!/usr/bin/env bash
# An interactive start with a trusted newer copy in the update folder: the program closes its
# log before the copy runs, so the copy's log start keeps this run's lines as the previous
# run's log and writes its own into a clean file; the copy then shows its confirm dialog, while
# the program waits for it without a window, its file left in place.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"
e2e_start_sandbox interactive-hand-over

newer="$TALVO_WINE_ROOT/newer.exe"
e2e_newer_copy "$newer" signed
check "the newer copy is signed" test -s "$newer"

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
cp "$newer" "$TALVO_LOCAL/BrantEmberLauncher/TalvoUninstaller.exe"
previous_log="$TALVO_TEMP/TalvoUninstaller/last_run_current_log.txt"
start_uninstaller "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
first_pid=$E2E_PID
confirm="$(wait_for_dialog_window)"
check "the copy's confirm dialog is shown" test -n "$confirm"
check "the program waits for the copy while its dialog is shown" kill -0 "$first_pid"
check "the program's file stays in place meanwhile" test -f "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
check "the program's lines are the previous run's log" grep -q 'Handing over to the newer copy and waiting for its exit code: ' "$previous_log"
check "the copy's log is its own" log_has '<Debug> .*In update folder$'
check "the copy's log holds none of the program's lines" log_lacks 'Handing over'
check "the copy's log holds no NUL bytes" bash -c "[ \"\$(tr -cd '\\000' <'$TALVO_LOG' | wc -c)\" = 0 ]"
check "the copy's log starts with its own first line" bash -c "head -c 200 '$TALVO_LOG' | grep -q '^20[0-9][0-9]-'"
E2E_PID=""
send_key "$confirm" Escape
for _ in $(seq 1 100); do [ -z "$(talvo_running_processes TalvoUninstaller.exe)" ] && break; sleep 0.1; done
check "the copy ends after Escape" test -z "$(talvo_running_processes TalvoUninstaller.exe)"
check "nothing is removed" nothing_removed

# Accepted, the copy removes everything but the waiting program's file; the program, seeing the
# copy end with 0 and the entry gone, removes that with its folder.
start_uninstaller "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
confirm="$(wait_for_dialog_window)"
check "again: the copy's confirm dialog is shown" test -n "$confirm"
progress="$(accept_confirm_dialog "$confirm")"
check "again: the copy's progress dialog is shown" test -n "$progress"
E2E_PID=""
copy_ended() {
    for _ in $(seq 1 60); do
        [ -z "$(talvo_running_processes TalvoUninstaller.exe)" ] && return 0
        send_key "$progress" Return
        sleep 0.5
    done
    return 1
}
check "again: the copy ends after Done" copy_ended
temp_holds_no_program() { ! find "$TALVO_TEMP" -maxdepth 1 \( -name 'TalvoUninstaller.exe*' -o -name 'TVO*.tmp' \) | grep -q .; }
# The hidden command deletes the copy's own moved file within seconds of its end.
for _ in $(seq 1 30); do temp_holds_no_program && [ ! -e "$TALVO_LOCAL/BrantEmberLauncher" ] && break; sleep 0.5; done
check "again: the copy names nothing left behind" log_lacks 'Left behind'
check "again: everything is removed" everything_removed
check "again: the program's install folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"
check "again: the copy's own folder is gone" is_absent "$TALVO_LOCAL/BrantEmberLauncher"
check "again: nothing of either program is left in %TEMP%" temp_holds_no_program
