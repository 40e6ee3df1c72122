# Shared by the quiet-mode tests: the program runs as a deployment script runs it (start /wait
# in a batch file, which reads the exit code), while the X server is watched for any window.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

# Every mapped window, by id; '^' also matches windows without a name.
visible_windows() { xdotool search --onlyvisible --name '^' 2>/dev/null | sort -u || true; }

# The X server's own account of every top-level window mapped while the watch runs: a listener
# on the root window, started before the program, sees a window that is shown and taken away
# between two samples too. It has begun to listen once it reports a marker property set on the
# root window.
start_map_watch() {
    MAP_WATCH_EVENTS="$TALVO_WINE_ROOT/map-events.txt"
    local attempt
    # A listener that has not answered is started once more before the watch counts as failed.
    for attempt in 1 2; do
        : >"$MAP_WATCH_EVENTS"
        stdbuf -oL xev -root -event substructure -event property >"$MAP_WATCH_EVENTS" 2>/dev/null &
        MAP_WATCH_PID=$!
        for _ in $(seq 1 "$(talvo_scaled 100)"); do
            xprop -root -f _TALVO_MAP_WATCH 8s -set _TALVO_MAP_WATCH "ready-$attempt-$RANDOM" >/dev/null 2>&1 || true
            grep -q '_TALVO_MAP_WATCH' "$MAP_WATCH_EVENTS" && return 0
            sleep 0.1
        done
        kill "$MAP_WATCH_PID" 2>/dev/null || true
        wait "$MAP_WATCH_PID" 2>/dev/null || true
        echo "  map watch: the listener never answered (attempt $attempt)"
    done
    return 1
}

# Stops the listener and prints the windows it saw mapped, by decimal id as xdotool gives them.
stop_map_watch() {
    kill "$MAP_WATCH_PID" 2>/dev/null || true
    wait "$MAP_WATCH_PID" 2>/dev/null || true
    local id
    for id in $(awk '/^MapNotify event/ { getline; for (i = 1; i < NF; i++) if ($i == "window") print $(i + 1) }' \
        "$MAP_WATCH_EVENTS" | tr -d ','); do
        printf '%d\n' "$id"
    done | sort -u
}

# run_quiet EXE [OPTIONS] [SECONDS_WATCHED_AFTER_EXIT], EXE a Unix or a Windows ("C:\...") path
# Sets QUIET_EXIT to the exit code the batch file saw ("hung" when the run outlasted its
# budget, "none" when the batch wrote none) and QUIET_NEW_WINDOWS to the windows that were
# mapped at any moment of the run (and of the watch after it) but not shown before it: those
# the X server reported mapped, and those the samples saw.
run_quiet() {
    local exe="$1" options="${2:-/quiet}" linger="${3:-0}"
    local batch="$TALVO_WINE_ROOT/run-quiet.bat" code_file="$TALVO_WINE_ROOT/exit-code.txt"
    local begun_file="$TALVO_WINE_ROOT/run-quiet-begun.txt"
    local seen="$TALVO_WINE_ROOT/windows-seen.txt" before="$TALVO_WINE_ROOT/windows-before.txt"
    local mapped="$TALVO_WINE_ROOT/windows-mapped.txt"
    visible_windows >"$before"
    : >"$seen"
    local windows_exe="$exe"
    [[ "$exe" == [A-Za-z]:\\* ]] || windows_exe="$(winepath -w "$exe")"
    printf '@echo off\r\necho begun> "%s"\r\nstart "" /wait "%s" %s\r\necho %%ERRORLEVEL%%> "%s"\r\n' \
        "$(winepath -w "$begun_file")" "$windows_exe" "$options" "$(winepath -w "$code_file")" >"$batch"
    local watching=1
    start_map_watch || watching=0
    local attempt polls=0 hung=0 budget
    budget="$(talvo_scaled "${QUIET_POLL_BUDGET:-1800}")"
    # On a loaded machine Wine's cmd has, rarely, ended before it read the batch. The program
    # never ran then, so it is started once more; a run that began is never repeated.
    for attempt in 1 2; do
        rm -f "$code_file" "$begun_file"
        (cd "$TALVO_USER_DIR" && exec wine cmd /c "$(winepath -w "$batch")" </dev/null >/dev/null 2>&1) &
        local runner=$!
        polls=0
        while kill -0 "$runner" 2>/dev/null && [ "$polls" -lt "$budget" ]; do
            visible_windows >>"$seen"
            polls=$((polls + 1))
            sleep 0.05
        done
        if kill -0 "$runner" 2>/dev/null; then
            hung=1
            kill "$runner" 2>/dev/null || true
        fi
        wait "$runner" 2>/dev/null || true
        [ "$hung" = 0 ] && [ ! -f "$begun_file" ] && [ ! -f "$code_file" ] && [ "$attempt" = 1 ] || break
        echo "  run_quiet: cmd ended after $polls polls without starting the batch; starting it once more"
    done
    local linger_polls=$((linger * 20))
    for _ in $(seq 1 "$linger_polls"); do
        visible_windows >>"$seen"
        sleep 0.05
    done
    if [ "$watching" = 1 ]; then stop_map_watch >"$mapped"; else echo "map watch failed" >"$mapped"; fi
    QUIET_EXIT=none
    [ ! -f "$code_file" ] || QUIET_EXIT="$(tr -d '\r\n ' <"$code_file")"
    [ "$hung" = 0 ] || QUIET_EXIT=hung
    local sampled
    sampled="$(sort -u "$seen" | comm -23 - <(sort -u "$before") | tr '\n' ' ' | sed 's/ $//')"
    QUIET_NEW_WINDOWS="$(sort -u "$seen" "$mapped" | comm -23 - <(sort -u "$before") | tr '\n' ' ')"
    local begun="the batch began"
    [ -f "$begun_file" ] || begun="the batch never began"
    if [ "$hung" = 1 ]; then
        echo "  run_quiet: hung: the run still went on after $polls polls, the budget; ended it"
    fi
    echo "  run_quiet: exit code $QUIET_EXIT after $polls polls ($begun); new windows: ${QUIET_NEW_WINDOWS:-none}" \
        "(mapped: $(tr '\n' ' ' <"$mapped" | sed 's/ $//')${sampled:+; sampled: $sampled})"
}

no_new_window() { [ -z "$QUIET_NEW_WINDOWS" ]; }
exit_code_is() { [ "$QUIET_EXIT" = "$1" ]; }

# Holds a file open without FILE_SHARE_DELETE from a helper process (a child role of the
# engine tests' program), so that it can be neither deleted nor moved. Its pid is in HOLDER_PID.
hold_file_open() {
    local file_win="$1" ready="$TALVO_WINE_ROOT/holder-ready"
    rm -f "$ready"
    (cd "$TALVO_USER_DIR" && TALVO_ENGINE_CHILD=1 TALVO_ENGINE_HOLD_FILE="$file_win" \
        TALVO_ENGINE_HOLD_READY="$(winepath -w "$ready")" \
        exec wine "$TALVO_BUILD_DIR/tests_uninstaller.exe" --gtest_filter=EngineChild.HoldFileOpen \
        </dev/null >/dev/null 2>&1) &
    HOLDER_PID=$!
    for _ in $(seq 1 100); do
        [ -e "$ready" ] && return 0
        sleep 0.1
    done
    return 1
}

release_file() { kill "$HOLDER_PID" 2>/dev/null || true; wait "$HOLDER_PID" 2>/dev/null || true; }

# Starts the program with options in the background, as start_uninstaller does; pid in E2E_PID.
start_with_options() {
    local exe="$1"
    shift
    (cd "$TALVO_USER_DIR" && exec wine "$exe" "$@" </dev/null >/dev/null 2>&1) &
    E2E_PID=$!
}
