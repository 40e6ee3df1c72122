#!/usr/bin/env bash
# Starts refused while another instance is inside its flow leave a line in that instance's log,
# appended to the file as it is (no rotation: the running instance's lines stay), and /quiet /?
# lists the options there whatever the other instance does.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox refused-runs-log

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
exe="$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
# An interactive instance holds the flow while its confirm dialog is shown.
start_uninstaller "$exe"
interactive=$E2E_PID
confirm="$(wait_for_dialog_window)"
check "the interactive instance shows its confirm dialog" test -n "$confirm"
first_line="$(log_text | head -n 1)"

run_quiet "$exe" /quiet
check "a second quiet start ends with 1618" exit_code_is 1618
check "the log has a line for it" log_has '<Info> .*Exit code 1618: another uninstall is running$'

run_quiet "$exe" "/quiet /?"
check "/quiet /? ends with 1639" exit_code_is 1639
check "the log lists the options" log_has '<Info> .*/norestart: accepted; the uninstall never restarts Windows$'
check "the log lists the exit codes" log_has '<Info> .*1618.another uninstall is running$'
check "the log has the help's exit code line" log_has '<Info> .*Exit code 1639: the options were listed, nothing was changed$'
same_first_line() { [ -n "$first_line" ] && [ "$(log_text | head -n 1)" = "$first_line" ]; }
check "the running instance's lines were not rotated away" same_first_line

send_key "$confirm" Escape
E2E_PID=$interactive
check "the interactive instance ends after Escape" wait_for_exit 30
check "nothing is removed" nothing_removed
