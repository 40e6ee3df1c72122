#!/usr/bin/env bash
# What a deployment script writes from other installers' habits, and the answers it reads:
# /quiet /? lists the options in the log with no window and 1639; a copy run from outside the
# install folders while the product is installed ends with 1612, not with 1605 ("already
# gone"); /qn and /verysilent are quiet runs, and /norestart is taken without a word.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox quiet-options

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
exe="$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"

run_quiet "$exe" "/quiet /?" 3
check "/quiet /?: exit code 1639" exit_code_is 1639
check "/quiet /?: no window" no_new_window
check "/quiet /?: the options are in the log" log_has '<Info> .*/quiet, /S, /silent \(also /qn, /q, /verysilent, --quiet\)'
check "/quiet /?: the exit codes are in the log" log_has '<Info> .*1612.installed, but this copy is not run from an install'
check "/quiet /?: the log says the exit code" log_has '<Info> .*Exit code 1639: the options were listed'
check "/quiet /?: nothing is removed" nothing_removed

mkdir -p "$TALVO_USER_DIR/Elsewhere"
cp "$E2E_EXE" "$TALVO_USER_DIR/Elsewhere/TalvoUninstaller.exe"
run_quiet "$TALVO_USER_DIR/Elsewhere/TalvoUninstaller.exe" "/quiet" 2
check "outside the install folders: exit code 1612, not 1605" exit_code_is 1612
check "outside the install folders: no window" no_new_window
check "outside the install folders: the Error line" log_has '<Error> .*:Not run in install or update folder$'
check "outside the install folders: the exit code line" \
    log_has '<Error> .*Exit code 1612: installed, but this copy is not run from an install or update folder$'
check "outside the install folders: nothing is removed" nothing_removed

run_quiet "$exe" "/qn" 3
check "/qn: exit code 0" exit_code_is 0
check "/qn: no window" no_new_window
check "/qn: everything is removed" everything_removed
check "/qn: the own install folder is gone" is_absent "$TALVO_LOCAL/BrantEmber"

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
run_quiet "$exe" "/verysilent /norestart" 3
check "/verysilent /norestart: exit code 0" exit_code_is 0
check "/verysilent /norestart: no window" no_new_window
check "/verysilent /norestart: everything is removed" everything_removed
check "/verysilent /norestart: /norestart is not reported as ignored" log_lacks 'Ignored argument'

# Nothing installed any more: the copy outside answers 1605 again.
run_quiet "$TALVO_USER_DIR/Elsewhere/TalvoUninstaller.exe" "/quiet" 2
check "nothing installed, from outside: exit code 1605" exit_code_is 1605
