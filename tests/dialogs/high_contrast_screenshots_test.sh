#!/usr/bin/env bash
# Screenshots of both dialogs under High Contrast White and Black, drawn by the dialog tests,
# kept for a person to look at; each must be mostly light or mostly dark as its theme is.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
: "${TALVO_BUILD_DIR:?TALVO_BUILD_DIR names the build folder}"
shots="${TALVO_SCREENSHOT_DIR:-$TALVO_BUILD_DIR/screenshots/high-contrast}"
mkdir -p "$shots"
rm -f "$shots"/*high-contrast*.png

source "$root/scripts/wine-env.sh" "hc-shots-$$"
trap talvo_wine_teardown EXIT

failures=0
check() {
    local what="$1"
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

(cd "$TALVO_BUILD_DIR" && TALVO_SCREENSHOT_DIR="$shots" wine ./tests_dialogs.exe \
    --gtest_filter='HighContrastDialogTest.*' --gtest_color=no </dev/null)
check "the dialog tests passed" true

mean_brightness() { convert "$1" -colorspace Gray -format '%[fx:int(mean*100)]' info:; }
for name in confirm-high-contrast-white confirm-high-contrast-white-hover progress-running-high-contrast-white \
    progress-finished-high-contrast-white; do
    check "$name.png is mostly light" test "$(mean_brightness "$shots/$name.png")" -gt 70
done
for name in confirm-high-contrast-black progress-running-high-contrast-black progress-finished-high-contrast-black; do
    check "$name.png is mostly dark" test "$(mean_brightness "$shots/$name.png")" -lt 30
done
echo "screenshots in $shots"
[ "$failures" -eq 0 ]
