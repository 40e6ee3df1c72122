# Source this file: it prepares a throw-away Wine world and exports its variables.
#   source scripts/wine-env.sh [name]      then run wine / ctest
#   talvo_wine_teardown                    stops wineserver and Xvfb, removes the folders
# The prefix gets its own HOME, so the prefix's Desktop and Documents links never reach the
# real home folder. One persistent wineserver serves the whole run.

talvo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
talvo_name="${1:-run$$}"

export TALVO_WINE_ROOT="/tmp/talvo-wine-$talvo_name"
export WINEPREFIX="$TALVO_WINE_ROOT/prefix"
export HOME="$TALVO_WINE_ROOT/home"
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_RUNTIME_DIR="$TALVO_WINE_ROOT/runtime"
mkdir -p "$HOME/.local/share/fonts" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The "Segoe UI" stand-in font, found by Wine through fontconfig.
if [ ! -f "$HOME/.local/share/fonts/segoeui-regular.ttf" ]; then
    /usr/bin/python3 "$talvo_root/scripts/make-stand-in-font.py" "$HOME/.local/share/fonts"
    fc-cache -f "$HOME/.local/share/fonts" >/dev/null 2>&1 || true
fi

# A display of our own unless the caller asked to see the windows on theirs.
if [ -z "${TALVO_USE_DISPLAY:-}" ]; then
    talvo_display_file="$TALVO_WINE_ROOT/display"
    rm -f "$talvo_display_file"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$talvo_display_file" >/dev/null 2>&1 &
    export TALVO_XVFB_PID=$!
    talvo_display=""
    for _ in $(seq 1 100); do
        talvo_display="$(tr -d '[:space:]' <"$talvo_display_file" 2>/dev/null)"
        [ -n "$talvo_display" ] && break
        sleep 0.1
    done
    export DISPLAY=":${talvo_display}"
fi

wineserver -p </dev/null >/dev/null 2>&1 || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot -i </dev/null >/dev/null 2>&1 || true
    # There is no window manager to draw frames: Wine maps whole windows, frames and our own
    # caption strips included, instead of leaving the frame to a window manager.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f </dev/null >/dev/null 2>&1 || true
    # Shell folders that a new prefix links to HOME become plain folders.
    talvo_user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
    for folder in Desktop Documents Downloads Music Pictures Videos Templates; do
        if [ -L "$talvo_user_dir/$folder" ]; then
            rm -f "$talvo_user_dir/$folder"
            mkdir -p "$talvo_user_dir/$folder"
        fi
    done
fi

# Wine's background services start with the first program; started here, they hold no pipe
# of a caller that waits for output (CTest, a command substitution).
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

talvo_wine_teardown() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    if [ -n "${TALVO_XVFB_PID:-}" ]; then
        kill "$TALVO_XVFB_PID" 2>/dev/null || true
    fi
    if [ -z "${TALVO_KEEP_WINE:-}" ]; then
        rm -rf "$TALVO_WINE_ROOT"
    fi
}
