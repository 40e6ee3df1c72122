#!/usr/bin/env bash
# The confirm dialog in the languages of other scripts: the program picks each language's texts
# and draws them with real glyphs. Screenshots confirm-<locale>.png are left for a look.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/e2e-lib.sh"
e2e_start_sandbox languages

install_folder="$TALVO_LOCAL/BrantEmber"
mkdir -p "$install_folder"
cp "$E2E_EXE" "$install_folder/TalvoUninstaller.exe"
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo' /v InstallLocation \
    /d "$TALVO_WIN_LOCAL\\BrantEmber\\" /f </dev/null >/dev/null 2>&1

# Keeps Wine's desktop process alive between the runs, so that each window comes up at once.
(cd "$TALVO_USER_DIR" && exec wine cmd /c "ping -n 900 127.0.0.1 > nul" </dev/null >/dev/null 2>&1) &

# Shows the confirm dialog in one locale, takes its picture and cancels it.
shoot_confirm() {
    local locale="$1" window
    (cd "$TALVO_USER_DIR" && LC_ALL="$locale" exec wine "$install_folder/TalvoUninstaller.exe" </dev/null >/dev/null 2>&1) &
    E2E_PID=$!
    window="$(wait_for_dialog_window)" || return 1
    sleep 0.5
    screenshot_window "$window" "$E2E_SHOTS/confirm-${locale%%.*}.png"
    send_key "$window" Escape
    wait_for_exit 30
}

# The title and question, where the texts are; the buttons sit below.
text_area() { convert "$1" -crop 360x80+20+35 +repage "$2"; }
differs_from_english() {
    text_area "$E2E_SHOTS/confirm-en_US.png" "$TALVO_WINE_ROOT/english.png"
    text_area "$E2E_SHOTS/confirm-$1.png" "$TALVO_WINE_ROOT/other.png"
    local changed
    changed="$(compare -metric AE "$TALVO_WINE_ROOT/english.png" "$TALVO_WINE_ROOT/other.png" null: 2>&1 || true)"
    [ "${changed%%.*}" -gt 500 ]
}

check "the English confirm dialog is shown and cancelled" shoot_confirm en_US.UTF-8
for locale in ar_SA he_IL ja_JP zh_CN zh_TW ko_KR ru_RU; do
    check "the $locale confirm dialog is shown and cancelled" shoot_confirm "$locale.UTF-8"
    check "the $locale texts are not the English ones" differs_from_english "$locale"
done
check "nothing was removed" test -e "$install_folder/TalvoUninstaller.exe"
