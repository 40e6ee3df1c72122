#!/usr/bin/env bash
# At 144 DPI both dialogs scale: the confirm window is 600 x 282. Screenshots of both looks.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"
e2e_start_sandbox dpi

wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f </dev/null >/dev/null 2>&1
plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
start_uninstaller "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe"
confirm="$(wait_for_dialog_window)"
sleep 0.5
check "the confirm window is 600 x 282 at 144 DPI" test "$(window_size "$confirm")" = "600x282"
screenshot_window "$confirm" "$E2E_SHOTS/exe-confirm-144dpi.png"
check "the caption strip is drawn dark" \
    bash -c "[ \"\$(pixel_colour '$E2E_SHOTS/exe-confirm-144dpi.png' 100 10)\" != FFFFFF ]"
progress="$(accept_confirm_dialog "$confirm")"
progress_size="$(window_size "$progress")"
check "the progress window is 624 x 411 at 144 DPI (is $progress_size)" test "$progress_size" = "624x411"
sleep 2
screenshot_window "$progress" "$E2E_SHOTS/exe-finished-144dpi.png"
check "the program ends after Done" finish_progress_dialog "$progress"
check "the exit code is 0" wait_for_exit 30
