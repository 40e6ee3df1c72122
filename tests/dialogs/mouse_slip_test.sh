#!/usr/bin/env bash
# Real mouse input on the confirm dialog: a press on Cancel released over the action button
# does nothing and the dialog stays; a press and release on the action button starts the
# uninstall.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/e2e-lib.sh"
e2e_start_sandbox mouseslip

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
start_uninstaller "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
confirm="$(wait_for_dialog_window)"
sleep 1
shot="$E2E_SHOTS/mouse-slip-confirm.png"
screenshot_window "$confirm" "$shot"

# The buttons span 20 to 52 px above the bottom edge. 47 px above it, just under their top, the
# action button's face is light and crossed by no caption, Cancel's is dark: the action button's
# extent is read from that row of the screenshot.
read -r width height < <(identify -format '%w %h\n' "$shot")
row=$((height - 47))
light_columns="$(convert "$shot" -crop "${width}x1+0+${row}" -colorspace gray -threshold 80% txt:- 2>/dev/null |
    awk -F'[,:]' '/#FFFFFF|white/ && $1 >= 10 {print $1}')"
# The first unbroken run of light columns is the action button's face.
read -r action_left action_right < <(echo "$light_columns" |
    awk 'NR == 1 {first = $1; last = $1; next} $1 == last + 1 {last = $1; next} {exit} END {print first, last}')
check "the action button is found on the screenshot" test -n "$action_left"
action_x=$(((action_left + action_right) / 2))
echo "action button columns $action_left-$action_right, row $row"
# Cancel starts 8 px right of the action button and is at least 40 px wide.
cancel_x=$((action_right + 8 + 20))

press_and_release() {
    local from_x="$1" to_x="$2"
    xdotool mousemove --window "$confirm" "$from_x" "$row" >/dev/null 2>&1
    sleep 0.3
    xdotool mousedown 1 >/dev/null 2>&1
    sleep 0.3
    xdotool mousemove --window "$confirm" "$((from_x + (to_x - from_x) / 2))" "$row" >/dev/null 2>&1
    sleep 0.2
    xdotool mousemove --window "$confirm" "$to_x" "$row" >/dev/null 2>&1
    sleep 0.3
    xdotool mouseup 1 >/dev/null 2>&1
}

press_and_release "$cancel_x" "$action_x"
sleep 2
check "a press on Cancel released over the action button leaves the program running" kill -0 "$E2E_PID"
check "the confirm dialog is still shown" bash -c "xdotool search --onlyvisible --name '^Talvo$' | grep -qx '$confirm'"
check "nothing is removed" nothing_removed
check "no confirmation is logged" log_lacks 'isExeInstalled:'

press_and_release "$action_x" "$action_x"
progress="$(wait_for_dialog_window 200 "$confirm" || true)"
check "a press and release on the action button starts the uninstall" test -n "$progress"
[ -n "$progress" ] && finish_progress_dialog "$progress"
check "the program ends" wait_for_exit 60
check "everything is removed" everything_removed
