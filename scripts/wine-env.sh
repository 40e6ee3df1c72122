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
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Fonts: the "Segoe UI" stand-in, with Arabic and Hebrew merged in, and the fonts it links to for
# the scripts it lacks (Debian's fonts-noto-core and fonts-noto-cjk). Wine sees only these, through a fontconfig file of our own:
# quick to scan, and the same on every machine. They are put together once, in a folder named
# after the maker script and the linked files, and shared by later runs.
talvo_linked_fonts=()
for talvo_font in truetype/noto/NotoSansArabic-{Regular,Bold}.ttf truetype/noto/NotoSansHebrew-{Regular,Bold}.ttf \
    truetype/noto/NotoSansThai-{Regular,Bold}.ttf opentype/noto/NotoSansCJK-{Regular,Bold}.ttc; do
    if [ -f "/usr/share/fonts/$talvo_font" ]; then talvo_linked_fonts+=("/usr/share/fonts/$talvo_font"); fi
done
talvo_font_root="${TALVO_FONT_CACHE:-/tmp/talvo-font-cache-$(id -u)}"
talvo_font_key="$({ cat "$talvo_root/scripts/make-stand-in-font.py"; printf '%s\n' "${talvo_linked_fonts[@]}"; } | sha1sum)"
talvo_font_dir="$talvo_font_root/${talvo_font_key:0:12}"
if [ ! -f "$talvo_font_dir/segoeui-regular.ttf" ]; then
    mkdir -p "$talvo_font_root"
    talvo_font_build="$(mktemp -d "$talvo_font_root/build.XXXXXX")"
    /usr/bin/python3 "$talvo_root/scripts/make-stand-in-font.py" "$talvo_font_build"
    for talvo_font in "${talvo_linked_fonts[@]}"; do ln -s "$talvo_font" "$talvo_font_build/"; done
    # Parallel runs may race to fill the cache: the first complete folder wins.
    mv -T "$talvo_font_build" "$talvo_font_dir" 2>/dev/null || rm -rf "$talvo_font_build"
fi
cat >"$TALVO_WINE_ROOT/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$talvo_font_dir</dir>
  <cachedir>$talvo_font_root/fontconfig</cachedir>
</fontconfig>
FONTS
export FONTCONFIG_FILE="$TALVO_WINE_ROOT/fonts.conf"

# A display of our own unless the caller asked to see the windows on theirs.
if [ -z "${TALVO_USE_DISPLAY:-}" ]; then
    talvo_display_file="$TALVO_WINE_ROOT/display"
    # Made before Xvfb starts, so that a reader never finds it missing on a loaded machine.
    : >"$talvo_display_file"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$talvo_display_file" >/dev/null 2>&1 &
    export TALVO_XVFB_PID=$!
    talvo_display=""
    for _ in $(seq 1 300); do
        talvo_display="$(tr -d '[:space:]' 2>/dev/null <"$talvo_display_file" || true)"
        [ -n "$talvo_display" ] && break
        sleep 0.1
    done
    export DISPLAY=":${talvo_display}"
fi

# A test run prepares one prefix and hands it over in TALVO_PREFIX_TEMPLATE: a copy of it saves
# the tens of seconds wineboot takes.
if [ -n "${TALVO_PREFIX_TEMPLATE:-}" ] && [ -f "$TALVO_PREFIX_TEMPLATE/system.reg" ] && [ ! -e "$WINEPREFIX" ]; then
    # Wine's own modules, nine tenths of its size and never written, are shared as hard links.
    mkdir -p "$WINEPREFIX"
    tar -C "$TALVO_PREFIX_TEMPLATE" --exclude=./drive_c/windows/system32 -cf - . | tar -C "$WINEPREFIX" -xf -
    cp -al "$TALVO_PREFIX_TEMPLATE/drive_c/windows/system32" "$WINEPREFIX/drive_c/windows/"
fi
wineserver -p </dev/null >/dev/null 2>&1 || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot -i </dev/null >/dev/null 2>&1 || true
    # There is no window manager to draw frames: Wine maps whole windows, frames and our own
    # caption strips included, instead of leaving the frame to a window manager.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f </dev/null >/dev/null 2>&1 || true
    # Like Windows' own Segoe UI, the stand-in links to fonts of the scripts it lacks: Thai, then
    # Chinese, Japanese and Korean. Wine looks links up by the chosen face's full name, so the
    # bold and the other weights need their own entries.
    talvo_font_links='NotoSansThai-Regular.ttf,Noto Sans Thai\0NotoSansCJK-Regular.ttc,Noto Sans CJK JP'
    for talvo_face in 'Segoe UI' 'Segoe UI Bold' 'Segoe UI Semibold' 'Segoe UI Light'; do
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$talvo_face" \
            /t REG_MULTI_SZ /d "$talvo_font_links" /f </dev/null >/dev/null 2>&1 || true
    done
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
