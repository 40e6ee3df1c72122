#!/usr/bin/env bash
# Start-up and responsiveness of the dialogs, measured in one run:
# - the time from starting the program to its confirm dialog on screen, against the time Wine
#   takes to start and end a bare process;
# - while 20,000 files in 2,000 folders are deleted, the longest time the progress dialog takes
#   to answer a message sent from another process, against its median answer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="${TALVO_BUILD_DIR:-$root/build}"
source "$root/scripts/wine-env.sh" "uibench$$"
trap talvo_wine_teardown EXIT
source "$root/scripts/lib/installation.sh"

plant_exe_installation "$build_dir/TalvoUninstaller.exe" "$build_dir/talvo_dummy_client.exe"
bulk="$TALVO_LOCAL/BrantEmber/bulk"
for folder in $(seq 1 2000); do
    mkdir -p "$bulk/f$folder"
    for file in $(seq 1 10); do : >"$bulk/f$folder/file$file.dat"; done
done

now() { date +%s.%N; }
bare_start="$(now)"
wine cmd.exe /c exit </dev/null >/dev/null 2>&1
bare_seconds="$(echo "$(now) - $bare_start" | bc -l)"

# The first start in a new prefix also pays for Wine's font and registry caches; the second
# start is what a user's machine sees.
time_to_confirm_dialog() {
    local start
    start="$(now)"
    (cd "$TALVO_USER_DIR" && exec wine "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" </dev/null >/dev/null 2>&1) &
    pid=$!
    window="$(wait_for_dialog_window 600)"
    shown_seconds="$(echo "$(now) - $start" | bc -l)"
}
time_to_confirm_dialog
cold_seconds="$shown_seconds"
sleep 0.5
send_key "$window" Escape
wait "$pid" || true
time_to_confirm_dialog
printf 'start to confirm dialog: first start %.3f s, second start %.3f s; bare Wine process %.3f s; ratio (second) %.1f\n' \
    "$cold_seconds" "$shown_seconds" "$bare_seconds" "$(echo "$shown_seconds / $bare_seconds" | bc -l)"

sleep 0.5
send_key "$window" Return
wine "$build_dir/bench_ui_probe.exe" 120 </dev/null 2>&1 | tr -d '\r' &
probe=$!
sleep 1
progress="$(wait_for_dialog_window 200 "$window")"
for _ in $(seq 1 240); do
    kill -0 "$pid" 2>/dev/null || break
    [ -e "$bulk" ] || send_key "$progress" Return
    sleep 0.5
done
wait "$probe" || true
wait "$pid" || true
