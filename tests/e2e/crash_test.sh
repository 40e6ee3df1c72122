#!/usr/bin/env bash
# A build of the program whose controller crashes during a quiet uninstall (a fault, then a
# C++ exception that nothing catches): no box, one Error line with the code and the faulting
# module and offset in the log, and exit code 1603.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox crash
probe="$TALVO_WINE_ROOT/crash-probe.exe"
e2e_sign "$TALVO_BUILD_DIR/talvo_crash_probe.exe" "$probe"

for kind in fault throw; do
    plant_exe_installation "$probe" "$TALVO_DUMMY_CLIENT"
    TALVO_CRASH_KIND="$kind" run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" "/quiet" 3
    check "$kind: exit code 1603" exit_code_is 1603
    check "$kind: no window, no crash box" no_new_window
    check "$kind: the run got to its uninstall" log_has '<Info> .*Handing over|<Debug> .*isExeInstalled:1'
    if [ "$kind" = fault ]; then
        check "fault: the Error line names the code, the module and the offset" \
            log_has '<Error> .*Crash: exception 0xC0000005 in TalvoUninstaller\.exe\+0x[0-9A-F]+$'
    else
        check "throw: the Error line names the exception and where it ended" \
            log_has '<Error> .*Crash: std::terminate \(C\+\+ exception: deliberate failure in the uninstall\) in TalvoUninstaller\.exe\+0x[0-9A-F]+; called from TalvoUninstaller\.exe\+0x[0-9A-F]+'
    fi
    check "$kind: exactly one Error line" bash -c "[ \"\$(tr -d '\r' <'$TALVO_LOG' | grep -c '<Error>')\" = 1 ]"
    check "$kind: no debugger was started" test -z "$(talvo_running_processes winedbg.exe)"
done
