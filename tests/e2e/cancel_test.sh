#!/usr/bin/env bash
# Every way out of the confirm dialog but the action button removes nothing and records no
# confirmation.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"
e2e_start_sandbox cancel

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
exe="$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"

# Each run starts without a log, so that the check reads that run's own.
cancel_with() {
    local description="$1"
    shift
    rm -rf "$TALVO_TEMP/TalvoUninstaller"
    start_uninstaller "$exe"
    local window
    window="$(wait_for_dialog_window)" || { check "$description: the confirm dialog is shown" false; return; }
    sleep 0.5
    "$@" "$window"
    check "$description: the program ends" wait_for_exit 15
    check "$description: nothing is removed" nothing_removed
    check "$description: the run wrote a log" test -s "$TALVO_LOG"
    check "$description: no confirmation is logged" log_lacks 'isExeInstalled:'
}

press_escape() { send_key "$1" Escape; }
# One Tab moves the focus from the action button to Cancel; three Tabs cycle back to it.
press_tab_three_times_and_return() {
    send_key "$1" Tab; send_key "$1" Tab; send_key "$1" Tab; send_key "$1" Return
}
press_alt_f4() { send_key "$1" alt+F4; }
click_caption_close() {
    # The close part is the caption's right end (46 x 32 at 96 DPI).
    xdotool mousemove --window "$1" 377 16 click 1 >/dev/null 2>&1
}

cancel_with "Escape" press_escape
cancel_with "Tab cycles to Cancel" press_tab_three_times_and_return
cancel_with "Alt+F4" press_alt_f4
cancel_with "the caption's close part" click_caption_close
