#!/usr/bin/env bash
# The time from starting the program to its confirm dialog on screen, against the time a bare
# Win32 window (bench_bare_window.exe) takes to show, in one warm prefix: once with the few fonts
# the sandboxes show Wine, once with every Debian Noto font besides (as on a machine with many
# fonts). Runs alternate, the median of each counts. Prints times and ratios; asserts nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="${TALVO_BUILD_DIR:-${BUILD_DIR:-$root/build}}"
runs="${TALVO_BENCH_RUNS:-7}"
source "$root/scripts/wine-env.sh" "firstwindow$$"
trap talvo_wine_teardown EXIT
source "$root/scripts/lib/installation.sh"

# The planted clients keep running, and with them Wine's desktop process between the runs.
plant_exe_installation "${TALVO_EXE:-$build_dir/TalvoUninstaller.exe}" "$build_dir/talvo_dummy_client.exe"
program="$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
bare="$TALVO_WINE_ROOT/bench_bare_window.exe"
cp "$build_dir/bench_bare_window.exe" "$bare"

few_fonts="$FONTCONFIG_FILE"
many_fonts="$TALVO_WINE_ROOT/fonts-many.conf"
noto_dirs=""
for dir in /usr/share/fonts/truetype/noto /usr/share/fonts/opentype/noto; do
    [ -d "$dir" ] && noto_dirs+="  <dir>$dir</dir>\n"
done
sed "s#</fontconfig>#$noto_dirs</fontconfig>#" "$few_fonts" >"$many_fonts"

now() { date +%s.%N; }
# Starts a program and prints the seconds until a visible window whose title matches is
# found; then ends the program.
seconds_to_window() {
    local title="$1" start pid window=""
    shift
    start="$(now)"
    (cd "$TALVO_USER_DIR" && exec wine "$@" </dev/null >/dev/null 2>&1) &
    pid=$!
    for _ in $(seq 1 3000); do
        window="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1 || true)"
        [ -n "$window" ] && break
        sleep 0.01
    done
    echo "$(now) - $start" | bc -l
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # The next start must not find this one's window or mutex.
    while [ -n "$(xdotool search --onlyvisible --name "$title" 2>/dev/null || true)" ]; do sleep 0.05; done
}
median() { printf '%s\n' "$@" | sort -g | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'; }
milliseconds() { awk -v seconds="$1" 'BEGIN { printf "%.0f", seconds * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

declare -A dialog_median bare_median
for fonts in few many; do
    conf="$few_fonts"
    [ "$fonts" = many ] && conf="$many_fonts"
    export FONTCONFIG_FILE="$conf"
    font_files="$(fc-list : file | sort -u | wc -l)"
    # Fontconfig's caches and Wine's own font cache in the registry are filled before timing.
    fc-cache >/dev/null 2>&1 || true
    seconds_to_window '^Bare window benchmark$' "$bare" 60000 >/dev/null
    seconds_to_window '^Talvo' "$program" >/dev/null
    bare_times=() dialog_times=()
    for _ in $(seq 1 "$runs"); do
        bare_times+=("$(seconds_to_window '^Bare window benchmark$' "$bare" 60000)")
        dialog_times+=("$(seconds_to_window '^Talvo' "$program")")
    done
    bare_median[$fonts]="$(median "${bare_times[@]}")"
    dialog_median[$fonts]="$(median "${dialog_times[@]}")"
    printf '%s fonts (%d font files): bare window %s ms, start to confirm dialog %s ms, ratio %s (medians of %d)\n' \
        "$fonts" "$font_files" "$(milliseconds "${bare_median[$fonts]}")" "$(milliseconds "${dialog_median[$fonts]}")" \
        "$(ratio "${dialog_median[$fonts]}" "${bare_median[$fonts]}")" "$runs"
done
printf 'many fonts / few fonts: bare window %s, confirm dialog %s\n' \
    "$(ratio "${bare_median[many]}" "${bare_median[few]}")" "$(ratio "${dialog_median[many]}" "${dialog_median[few]}")"
