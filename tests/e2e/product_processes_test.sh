#!/usr/bin/env bash
# Every program of the user running from a product folder is the product's, whatever its name:
# a helper the uninstall never heard of is ended and removed, and a client that a watchdog
# starts again the moment it ends finds its file gone, since the file is moved out before the
# client is ended. The moved files are deleted: nothing of the product stays in %TEMP%.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox product-processes

install="$TALVO_LOCAL/BrantEmber"
exe="$install/TalvoUninstaller.exe"
nothing_in_temp() { ! find "$TALVO_TEMP" -maxdepth 1 \( -iname 'TVO*.tmp' -o -iname '*.exe' \) | grep -q .; }
wait_for_clean_temp() { wait_until 15 nothing_in_temp; }
helper_runs() { [ -n "$(talvo_running_processes helper.exe)" ]; }
helper_stopped() { ! helper_runs; }

# A helper of another name, from a folder below the install folder.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
mkdir -p "$install/helper"
cp "$TALVO_DUMMY_CLIENT" "$install/helper/helper.exe"
(cd "$TALVO_USER_DIR" && wine "$install/helper/helper.exe" </dev/null >/dev/null 2>&1 &)
check "the helper runs from the install folder" wait_until 10 helper_runs
run_quiet "$exe" /quiet 2
check "helper: exit code 0" exit_code_is 0
check "helper: the helper was ended" helper_stopped
check "helper: the log names it as ended" log_has '<Info> .*Ended process [0-9]+: .*\\BrantEmber\\helper\\helper\.exe$'
check "helper: everything is removed" everything_removed
check "helper: the install folder is gone" is_absent "$install"
check "helper: nothing of the product is in %TEMP%" wait_for_clean_temp

# A watchdog starts the client again the moment the one it started has ended.
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
watchdog_stop="$TALVO_WINE_ROOT/watchdog-stop"
starts="$TALVO_WINE_ROOT/watchdog-starts"
rm -f "$watchdog_stop"
: >"$starts"
(
    client=""
    while [ ! -e "$watchdog_stop" ]; do
        if [ -z "$client" ] || ! kill -0 "$client" 2>/dev/null; then
            if [ -e "$install/Talvo.exe" ]; then
                echo start >>"$starts"
                (cd "$TALVO_USER_DIR" && exec wine "$install/Talvo.exe" </dev/null >/dev/null 2>&1) &
                client=$!
            elif [ -n "$client" ]; then
                # The restart finds no file to start.
                echo missing >>"$starts"
                client=""
            fi
        fi
        sleep 0.02
    done
) &
watchdog_pid=$!
check "the watchdog started the client" wait_until 10 grep -q start "$starts"
sleep 1
run_quiet "$exe" /quiet 2
touch "$watchdog_stop"
wait "$watchdog_pid" 2>/dev/null || true
echo "  watchdog: $(grep -c start "$starts") starts, $(grep -c missing "$starts") restarts that found no file"
check "watchdog: exit code 0" exit_code_is 0
check "watchdog: the watchdog's restart found no file" grep -q missing "$starts"
no_client_runs() { [ -z "$(talvo_running_processes Talvo.exe)" ]; }
check "watchdog: no client of the product runs" no_client_runs
check "watchdog: everything is removed" everything_removed
check "watchdog: nothing of the product is in %TEMP%" wait_for_clean_temp
