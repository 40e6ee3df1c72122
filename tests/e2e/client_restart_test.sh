#!/usr/bin/env bash
# A watchdog restarts the client from the install folder whenever it is gone, while a quiet
# run removes the installation: the client's file is moved out before the client is ended, so
# the watchdog finds nothing to start again; the run never ends with 0 while a client of the
# product runs, and nothing of the client stays in %TEMP%. Once the watchdog stops, a next run
# (when one is needed) finishes with 0. A Talvo.exe of another program, outside the product's
# folders, lives through both.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox client-restart

install="$TALVO_LOCAL/BrantEmber"
exe="$install/TalvoUninstaller.exe"
other="$TALVO_USER_DIR/Other Program"

# Paths of the running processes of this prefix whose image is named Talvo.exe.
running_talvo_paths() {
    local pid
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ -r "/proc/$pid/environ" ] || continue
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -q -x "WINEPREFIX=$WINEPREFIX" || continue
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | head -n 1 | grep -i -E '[\\/]Talvo\.exe$' || true
    done
}
product_client_runs() { running_talvo_paths | grep -q -i -E 'BrantEmber[\\/]Talvo\.exe$'; }
other_talvo_runs() { running_talvo_paths | grep -q -i -E 'Other Program[\\/]Talvo\.exe$'; }
client_images_in_temp() { ls "$TALVO_TEMP" | grep -E '^(Talvo|TalvoUninstaller|BrantCollabHost)\.exe[0-9]+$' || true; }

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
mkdir -p "$other"
cp "$TALVO_DUMMY_CLIENT" "$other/Talvo.exe"
(cd "$TALVO_USER_DIR" && wine "$other/Talvo.exe" </dev/null >/dev/null 2>&1 &)
for _ in $(seq 1 100); do other_talvo_runs && break; sleep 0.1; done
check "another program's Talvo.exe runs outside the product's folders" other_talvo_runs

# Thousands of files in the install folder keep the folder step busy for a while.
mkdir -p "$install/cache"
(cd "$install/cache" && for part in $(seq 1 30); do
    mkdir -p "part$part" && (cd "part$part" && touch $(seq -f 'item%g.dat' 1 150))
done)

# The watchdog starts the client from the install folder and starts it again whenever the one
# it started has ended; each start takes Wine well over 50 ms.
watchdog_stop="$TALVO_WINE_ROOT/watchdog-stop"
starts="$TALVO_WINE_ROOT/watchdog-starts"
: >"$starts"
(
    client=""
    while [ ! -e "$watchdog_stop" ]; do
        if [ -e "$install/Talvo.exe" ] && { [ -z "$client" ] || ! kill -0 "$client" 2>/dev/null; }; then
            echo start >>"$starts"
            (cd "$TALVO_USER_DIR" && exec wine "$install/Talvo.exe" </dev/null >/dev/null 2>&1) &
            client=$!
        fi
        sleep 0.05
    done
) &
watchdog_pid=$!
for _ in $(seq 1 100); do [ -s "$starts" ] && break; sleep 0.1; done
sleep 1

run_quiet "$exe" /quiet
client_at_end="no"
product_client_runs && client_at_end="yes"
echo "  watchdog starts: $(wc -l <"$starts"); a client runs at the end: $client_at_end"
check "with the watchdog: the exit code is never 0 while a client runs (exit $QUIET_EXIT)" \
    bash -c "[ '$client_at_end' = no ] || [ '$QUIET_EXIT' != 0 ]"
check "with the watchdog: an exit code of 0 only once the client's program is gone" \
    bash -c "[ '$QUIET_EXIT' != 0 ] || [ ! -e '$install/Talvo.exe' ]"
check "with the watchdog: the watchdog found no client file to start again" test "$(wc -l <"$starts")" -eq 1
check "with the watchdog: nothing of the client was moved to %TEMP% ($(client_images_in_temp | tr '\n' ' '))" \
    test -z "$(client_images_in_temp)"
if [ "$QUIET_EXIT" != 0 ]; then
    check "with the watchdog: the uninstall entry is kept for the next run" \
        talvo_registry_has_key 'Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'
    check "with the watchdog: the log names what was left" log_has '<Warn> .*Left behind: '
    log_text | grep -E '<Warn> .*Left behind: ' | sed 's/^.*Left behind: /  left behind: /' | head -n 5
fi

touch "$watchdog_stop"
wait "$watchdog_pid" 2>/dev/null || true
if [ -e "$exe" ]; then
    run_quiet "$exe" /quiet 4
    check "watchdog stopped: the next run ends with 0" exit_code_is 0
fi
check "watchdog stopped: every listed item is gone" everything_removed
no_product_client_runs() { ! product_client_runs; }
check "watchdog stopped: no client of the product runs" no_product_client_runs
check "watchdog stopped: the own folder is gone" is_absent "$install"
check "nothing named Talvo.exe<digits> or TalvoUninstaller.exe<digits> is in %TEMP%" test -z "$(client_images_in_temp)"
no_moved_files_in_temp() { ! ls "$TALVO_TEMP" | grep -E -q '^TVO[0-9A-Fa-f]+\.tmp$'; }
check "no moved file is left in %TEMP%" wait_until 15 no_moved_files_in_temp
check "another program's Talvo.exe still runs" other_talvo_runs
