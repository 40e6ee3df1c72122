# Shared by the quiet-mode tests: the program runs as a deployment script runs it (start /wait
# in a batch file, which reads the exit code), while the X server is watched for any window.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

# Every mapped window, by id; '^' also matches windows without a name.
visible_windows() { xdotool search --onlyvisible --name '^' 2>/dev/null | sort -u || true; }

# run_quiet EXE [OPTIONS] [SECONDS_WATCHED_AFTER_EXIT], EXE a Unix or a Windows ("C:\...") path
# Sets QUIET_EXIT to the exit code the batch file saw and QUIET_NEW_WINDOWS to the windows
# that were mapped at any moment of the run (and of the watch after it) but not before it.
run_quiet() {
    local exe="$1" options="${2:-/quiet}" linger="${3:-0}"
    local batch="$TALVO_WINE_ROOT/run-quiet.bat" code_file="$TALVO_WINE_ROOT/exit-code.txt"
    local begun_file="$TALVO_WINE_ROOT/run-quiet-begun.txt"
    local seen="$TALVO_WINE_ROOT/windows-seen.txt" before="$TALVO_WINE_ROOT/windows-before.txt"
    visible_windows >"$before"
    : >"$seen"
    local windows_exe="$exe"
    [[ "$exe" == [A-Za-z]:\\* ]] || windows_exe="$(winepath -w "$exe")"
    printf '@echo off\r\necho begun> "%s"\r\nstart "" /wait "%s" %s\r\necho %%ERRORLEVEL%%> "%s"\r\n' \
        "$(winepath -w "$begun_file")" "$windows_exe" "$options" "$(winepath -w "$code_file")" >"$batch"
    local attempt polls=0
    # On a loaded machine Wine's cmd has, rarely, ended before it read the batch. The program
    # never ran then, so it is started once more; a run that began is never repeated.
    for attempt in 1 2; do
        rm -f "$code_file" "$begun_file"
        (cd "$TALVO_USER_DIR" && exec wine cmd /c "$(winepath -w "$batch")" </dev/null >/dev/null 2>&1) &
        local runner=$!
        polls=0
        while kill -0 "$runner" 2>/dev/null && [ "$polls" -lt 1800 ]; do
            visible_windows >>"$seen"
            polls=$((polls + 1))
            sleep 0.05
        done
        wait "$runner" 2>/dev/null || true
        [ ! -f "$begun_file" ] && [ ! -f "$code_file" ] && [ "$attempt" = 1 ] || break
        echo "  run_quiet: cmd ended after $polls polls without starting the batch; starting it once more"
    done
    local linger_polls=$((linger * 20))
    for _ in $(seq 1 "$linger_polls"); do
        visible_windows >>"$seen"
        sleep 0.05
    done
    QUIET_EXIT="$(tr -d '\r\n ' <"$code_file" 2>/dev/null || echo none)"
    QUIET_NEW_WINDOWS="$(sort -u "$seen" | comm -23 - <(sort -u "$before") | tr '\n' ' ')"
    local begun="the batch began"
    [ -f "$begun_file" ] || begun="the batch never began"
    echo "  run_quiet: exit code $QUIET_EXIT after $polls polls ($begun); new windows: ${QUIET_NEW_WINDOWS:-none}"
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
