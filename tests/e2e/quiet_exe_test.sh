#!/usr/bin/env bash
# /quiet on a planted exe installation, run as a deployment script runs it: exit code 0, every
# item gone, the own folder gone after the exit, and no window mapped at any moment.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox quiet-exe

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
check "the planted installation is complete" nothing_removed

# Watched on for 4 s after the exit: the hidden command removes the own folder then.
run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet" 4
check "the exit code is 0" exit_code_is 0
check "no window was mapped during the run or after it" no_new_window
check "every listed item is gone" everything_removed
check "siblings survive" siblings_survive
check "the client processes are stopped" test -z "$(talvo_running_processes Talvo.exe BrantCollabHost.exe)"
check "the own folder is gone after the exit" is_absent "$TALVO_LOCAL/BrantEmber"
check "progress went to the log" log_has '<Info> .*Progress 80%$'
check "the log says the exit code" log_has '<Info> .*Exit code 0: removed$'
check "the log holds the self-removal" log_has 'removeOwnFolder::$'

# The aliases, in any case and with either prefix, run the same quiet flow.
for option in -S /SILENT; do
    plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
    run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "$option /norestart /forcerestart"
    check "$option: the exit code is 0" exit_code_is 0
    check "$option: no window was mapped" no_new_window
    check "$option: every listed item is gone" everything_removed
    check "$option: the unknown option is logged and ignored" log_has '<Info> .*Ignored argument: /forcerestart$'
    check "$option: /norestart is taken without a word" log_lacks 'Ignored argument: /norestart'
    sleep 3
done
