#!/usr/bin/env bash
# Builds the program, plants a complete per-user installation of the client in a sandbox Wine
# prefix, and lets the uninstaller remove it, driven by keys. Shows the windows on your display
# when there is one (under Xvfb otherwise), and prints what was there before and what is left.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
BUILD_DIR="$root/build" bash scripts/build.sh TalvoUninstaller talvo_dummy_client

shots="$root/out/demo"
mkdir -p "$shots"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    export TALVO_USE_DISPLAY=1
fi
source scripts/wine-env.sh "demo$$"
trap talvo_wine_teardown EXIT
source scripts/lib/installation.sh

echo "Sandbox prefix: $WINEPREFIX"
plant_exe_installation "$root/build/TalvoUninstaller.exe" "$root/build/talvo_dummy_client.exe"
# A client cache of a few thousand files, so the progress dialog is seen at work.
for folder in $(seq 1 300); do
    mkdir -p "$TALVO_LOCAL/BrantEmber/cache/c$folder"
    for file in $(seq 1 10); do : >"$TALVO_LOCAL/BrantEmber/cache/c$folder/entry$file"; done
done
echo "Before:"
show_installation_state

echo "Starting %LOCALAPPDATA%\\BrantEmber\\TalvoUninstaller.exe"
(cd "$TALVO_USER_DIR" && wine "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" </dev/null >/dev/null 2>&1) &
uninstaller_job=$!

confirm_window="$(wait_for_dialog_window)" || { echo "The confirm dialog did not appear"; exit 1; }
sleep 1
screenshot_window "$confirm_window" "$shots/confirm.png"
echo "Confirm dialog ($(window_size "$confirm_window")): pressing Return"
progress_window="$(accept_confirm_dialog "$confirm_window")" || { echo "The progress dialog did not appear"; exit 1; }
screenshot_window "$progress_window" "$shots/progress.png"
sleep 4
screenshot_window "$progress_window" "$shots/finished.png"
echo "Progress dialog ($(window_size "$progress_window")): pressing Return on Done"
for _ in $(seq 1 40); do
    kill -0 "$uninstaller_job" 2>/dev/null || break
    send_key "$progress_window" Return
    sleep 0.5
done
wait "$uninstaller_job" || true
sleep 3   # the hidden command removes the emptied install folder a moment after the exit

echo "After:"
show_installation_state
moved="$(ls "$TALVO_TEMP" | grep -E '^TVO[0-9A-Fa-f]*\.tmp$' || true)"
# The hidden command deletes the uninstaller's moved file once the program has ended.
if [ -n "$moved" ]; then
    echo "  Still in %TEMP%: $moved"
else
    echo "  Nothing of the uninstaller is left in %TEMP%"
fi
# The sandbox goes when the demonstration ends; its log is kept beside the screenshots.
if [ -f "$TALVO_LOG" ]; then
    cp "$TALVO_LOG" "$shots/current_log.txt"
    echo "Log (kept as $shots/current_log.txt):"
    tail -n 5 "$TALVO_LOG" | sed 's/^/  /'
fi
echo "Screenshots:"
for shot in confirm progress finished; do echo "  $shots/$shot.png"; done
