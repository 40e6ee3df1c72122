#!/usr/bin/env bash
# A file of the client held open without delete sharing during an interactive uninstall: the
# progress dialog ends in its incomplete state instead of "uninstalled". Close ends the run with
# the program, its folder and the uninstall entry kept, and no self-removal. Started again with
# the file still held, the run ends incomplete again; once the file is free, Try again runs the
# steps once more in the same dialog, which ends finished: everything goes, self-removal too.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox try-again

install="$TALVO_LOCAL/BrantEmber"
exe="$install/TalvoUninstaller.exe"
held="$install/app/held.dat"
uninstall_entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
mkdir -p "$install/app"
check "a helper holds a file of the install folder open without delete sharing" \
    hold_file_open "$(winepath -w "$held")"

# The log's lines since the mark taken before the program's start (all of them when the log
# was rotated in between), and how many of them say that a run of the steps ended in a way.
log_mark=0
mark_log() { log_mark="$(log_text | wc -l)"; }
lines_since_mark() {
    local total
    total="$(log_text | wc -l)"
    [ "$total" -ge "$log_mark" ] || log_mark=0
    log_text | tail -n +"$((log_mark + 1))"
}
endings() { lines_since_mark | grep -c -E "$1::\$" || true; }
has_ending() { [ "$(endings "$1")" -ge 1 ]; }
wait_for_ending() { wait_until 90 has_ending "$1"; }
still_running() { kill -0 "$E2E_PID" 2>/dev/null; }
kept_for_a_later_run() {
    [ -e "$exe" ] && [ -e "$held" ] && talvo_registry_has_key "$uninstall_entry"
}
# Points of a screenshot at 96 DPI inside the two buttons, above their captions: Try again is
# the light, filled one; Close is drawn on the dark background.
button_row=223

# First start: the run ends incomplete, and Close ends the program with everything kept.
mark_log
start_uninstaller "$exe"
confirm="$(wait_for_dialog_window)"
check "the confirm dialog is shown" test -n "$confirm"
sleep 0.5
progress="$(accept_confirm_dialog "$confirm")"
check "the progress dialog is shown" test -n "$progress"
check "the run ends incomplete" wait_for_ending onUninstallIncomplete
sleep 1
shot="$E2E_SHOTS/try-again-incomplete-96dpi.png"
screenshot_window "$progress" "$shot"
check "the program waits in the incomplete state instead of ending" still_running
check "the log names the held file" log_has '<Warn> .*Left behind: .*\\BrantEmber\\app\\held\.dat$'
check "the log never says the run finished" test "$(endings onUninstallFinished)" = 0
tryagain_colour="$(pixel_colour "$shot" 278 "$button_row")"
close_colour="$(pixel_colour "$shot" 362 "$button_row")"
echo "  Try again at (278, $button_row): #$tryagain_colour; Close at (362, $button_row): #$close_colour"
check "Try again is the light, filled button" test "$tryagain_colour" = "F9F9F9"
check "Close is drawn on the dark background" test "$close_colour" != "F9F9F9"
send_key "$progress" Escape
check "Escape, meaning Close, ends the program with exit code 0" wait_for_exit 30
sleep 3
check "after Close: the program, the held file and the uninstall entry are kept" kept_for_a_later_run
check "after Close: no self-removal ran" test -e "$install"
check "after Close: nothing of the program lies in %TEMP%" \
    bash -c "! ls '$TALVO_TEMP' | grep -E -q '^TVO'"
check "after Close: the log says the run closed with items left" log_has '<Info> .*Closed with items left behind$'

# Second start, the file still held: incomplete again; then the file is released and Try again,
# the focused button, runs the steps once more in the same dialog.
mark_log
start_uninstaller "$exe"
confirm="$(wait_for_dialog_window)"
sleep 0.5
progress="$(accept_confirm_dialog "$confirm")"
check "again: the progress dialog is shown" test -n "$progress"
check "again: the run ends incomplete" wait_for_ending onUninstallIncomplete
sleep 1
check "again: the program waits in the incomplete state" still_running
release_file
send_key "$progress" Return
check "Try again: the steps run again and end finished" wait_for_ending onUninstallFinished
sleep 1
screenshot_window "$progress" "$E2E_SHOTS/try-again-finished-96dpi.png"
check "Try again: the same dialog shows the end" test "$(find_dialog_window)" = "$progress"
check "Try again: the program ends after Done" finish_progress_dialog "$progress"
check "Try again: the exit code is 0" wait_for_exit 30
wait_until 10 self_removal_done || true
check "Try again: every listed item is gone" everything_removed
check "Try again: siblings survive" siblings_survive
check "Try again: self-removal took the install folder" is_absent "$install"
check "Try again: nothing of the program lies in %TEMP%" \
    bash -c "! ls '$TALVO_TEMP' | grep -E -q '^TVO'"
check "Try again: the log holds the last lines of the run" log_has 'removeOwnFolder::$'
