# Plants and inspects a per-user installation of the client inside the current Wine prefix
# (source scripts/wine-env.sh first). Used by the demonstration and the end-to-end tests.

talvo_unix_user="$(id -un)"
TALVO_USER_DIR="$WINEPREFIX/drive_c/users/$talvo_unix_user"
TALVO_WIN_USER_DIR="C:\\users\\$talvo_unix_user"
TALVO_LOCAL="$TALVO_USER_DIR/AppData/Local"
TALVO_WIN_LOCAL="$TALVO_WIN_USER_DIR\\AppData\\Local"
TALVO_TEMP="$TALVO_USER_DIR/Temp"
TALVO_DESKTOP="$TALVO_USER_DIR/Desktop"
TALVO_PROGRAMS="$TALVO_USER_DIR/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
TALVO_LOG="$TALVO_TEMP/TalvoUninstaller/current_log.txt"

# The five application-data folders, the shortcut and the Start-menu folder the uninstall removes.
TALVO_APP_FOLDERS=("Programs/Brant Ember" "BrantEmberLauncher" "BrantEmberLauncher_arm" "BrantEmber" "BrantTalvoLauncher")

# Registry keys of the installation (HKCU), and what must survive next to them.
TALVO_REGISTRY_KEYS=(
    'Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'
    'Software\Classes\brantember' 'Software\Classes\talvo' 'Software\Classes\talvoapp'
    'Software\Classes\talvoediscovery' 'Software\Classes\talvoteams' 'Software\Classes\BrantTalvoTeamsProtocol'
    'Software\Brant Ember Native' 'Software\Brant\Ember'
    'Software\Microsoft\Internet Explorer\ProtocolExecute\talvo'
    'Software\Brant Systems, Inc.\Talvo Teams'
)

# The waits below have budgets for one Wine world on a free core (20 s for a dialog, 10 s for a
# process). Where several worlds share the cores, as in a parallel test run, TALVO_WAIT_SCALE
# (a whole number, set by scripts/test.sh) stretches every budget from this one place.
talvo_scaled() { echo $(($1 * ${TALVO_WAIT_SCALE:-1})); }

talvo_reg_escape() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }

# plant_exe_installation EXE DUMMY_CLIENT [INSTALL_SUBFOLDER]
# Registry items, application-data folders with files, shortcuts, the uninstaller in the install
# folder, and two running client processes.
plant_exe_installation() {
    local exe="$1" dummy="$2" install_subfolder="${3:-BrantEmber}"
    local install_win="$TALVO_WIN_LOCAL\\$install_subfolder\\"
    local reg_file="$TALVO_WINE_ROOT/plant.reg"
    {
        echo 'REGEDIT4'
        echo
        echo '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo]'
        echo "\"InstallLocation\"=\"$(talvo_reg_escape "$install_win")\""
        echo '"DisplayName"="Talvo"'
        for key in "${TALVO_REGISTRY_KEYS[@]:1}"; do
            echo
            echo "[HKEY_CURRENT_USER\\$key]"
            echo '"Planted"="1"'
        done
        echo
        echo '[HKEY_CURRENT_USER\Software\Classes\talvo\shell\open\command]'
        echo '@="Talvo.exe \"%1\""'
        echo
        echo '[HKEY_CURRENT_USER\Software\Classes\keepme]'
        echo '"Sibling"="1"'
        echo
        echo '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run]'
        echo "\"BrantEmber\"=\"$(talvo_reg_escape "$install_win")Talvo.exe\""
        echo '"KeepMe"="sibling.exe"'
    } >"$reg_file"
    wine regedit /s "$(winepath -w "$reg_file")" </dev/null >/dev/null 2>&1

    local folder
    for folder in "${TALVO_APP_FOLDERS[@]}"; do
        mkdir -p "$TALVO_LOCAL/$folder/data/cache"
        echo "settings of $folder" >"$TALVO_LOCAL/$folder/settings.json"
        echo "cached" >"$TALVO_LOCAL/$folder/data/cache/blob.bin"
    done
    mkdir -p "$TALVO_LOCAL/BrantEmber/logs"
    echo "client log" >"$TALVO_LOCAL/BrantEmber/logs/client.log"
    mkdir -p "$TALVO_DESKTOP" "$TALVO_PROGRAMS/Talvo/Tools"
    echo "[InternetShortcut]" >"$TALVO_DESKTOP/Talvo.lnk"
    echo "link" >"$TALVO_PROGRAMS/Talvo/Talvo.lnk"
    echo "link" >"$TALVO_PROGRAMS/Talvo/Tools/Diagnostics.lnk"
    echo "kept" >"$TALVO_DESKTOP/Notes.txt"

    cp "$exe" "$TALVO_LOCAL/$install_subfolder/TalvoUninstaller.exe"
    cp "$dummy" "$TALVO_LOCAL/$install_subfolder/Talvo.exe"
    cp "$dummy" "$TALVO_LOCAL/$install_subfolder/BrantCollabHost.exe"
    (cd "$TALVO_USER_DIR" && wine "$TALVO_LOCAL/$install_subfolder/Talvo.exe" </dev/null >/dev/null 2>&1 &)
    (cd "$TALVO_USER_DIR" && wine "$TALVO_LOCAL/$install_subfolder/BrantCollabHost.exe" </dev/null >/dev/null 2>&1 &)
    wait_for_process Talvo.exe 1 && wait_for_process BrantCollabHost.exe 1
}

# plant_msi_installation: only the per-user MSI marks, no exe entry. The program runs from the
# MSI install folder.
plant_msi_installation() {
    local exe="$1" folder="$TALVO_USER_DIR/Talvo MSI"
    local reg_file="$TALVO_WINE_ROOT/plant-msi.reg"
    {
        echo 'REGEDIT4'
        echo
        echo '[HKEY_CURRENT_USER\Software\Microsoft\Installer\UpgradeCodes\3A5C7E9B1D2F4A6C8E0B2D4F6A8C0E1B]'
        echo
        echo '[HKEY_CURRENT_USER\Software\Brant Ember Native]'
        echo "\"OriginalInstallPath\"=\"$(talvo_reg_escape "$TALVO_WIN_USER_DIR\\Talvo MSI\\")\""
    } >"$reg_file"
    wine regedit /s "$(winepath -w "$reg_file")" </dev/null >/dev/null 2>&1
    mkdir -p "$folder"
    cp "$exe" "$folder/TalvoUninstaller.exe"
}

# reg's answer: 0 found, 1 told missing, 2 no answer. Under load Wine has, rarely, ended a reg
# before it answered at all; such a query is asked again, and after three silent runs it stays
# "no answer", which is neither present nor missing.
talvo_reg_query() {
    local output attempt
    for attempt in 1 2 3; do
        output="$(wine reg query "$@" </dev/null 2>&1)" && return 0
        case "$output" in *"nable to find"*) return 1 ;; esac
    done
    echo "  reg query $*: no answer" >&2
    return 2
}
talvo_registry_has_key() { talvo_reg_query "HKCU\\$1"; }
talvo_registry_has_value() { talvo_reg_query "HKCU\\$1" /v "$2"; }
# True only when reg answered that the item is missing; "no answer" fails here too.
talvo_registry_lacks_key() { talvo_reg_told_missing "HKCU\\$1"; }
talvo_registry_lacks_value() { talvo_reg_told_missing "HKCU\\$1" /v "$2"; }
talvo_reg_told_missing() {
    local status=0
    talvo_reg_query "$@" || status=$?
    [ "$status" -eq 1 ]
}
# present, removed or "no answer", as show_installation_state prints it.
talvo_registry_state() {
    local status=0
    talvo_reg_query "$@" 2>/dev/null || status=$?
    case "$status" in 0) echo present ;; 1) echo removed ;; *) echo "no answer" ;; esac
}

# One export of the current user's hive answers every check of a planted installation at once:
# a reg per key cost a Wine start each. Fails ("no answer") when regedit wrote no export, so
# that a silent Wine reads neither as present nor as removed. The Windows path is spelled out
# (Wine's Z: is the Unix root) because winepath would be one more Wine start.
talvo_registry_snapshot() {
    local export_file="$TALVO_WINE_ROOT/hkcu-export.reg" attempt
    TALVO_REG_SNAPSHOT="$TALVO_WINE_ROOT/hkcu-snapshot.txt"
    for attempt in 1 2 3; do
        rm -f "$export_file" "$TALVO_REG_SNAPSHOT"
        wine regedit /e "Z:${export_file//\//\\}" HKEY_CURRENT_USER </dev/null >/dev/null 2>&1 || true
        if [ -s "$export_file" ] && iconv -f UTF-16 -t UTF-8 "$export_file" 2>/dev/null | tr -d '\r' >"$TALVO_REG_SNAPSHOT" &&
            grep -q '^Windows Registry Editor' "$TALVO_REG_SNAPSHOT"; then
            return 0
        fi
    done
    rm -f "$TALVO_REG_SNAPSHOT"
    echo "  registry export: no answer" >&2
    return 2
}
# Keys and values in the last snapshot, HKCU-relative, matched without case as Windows does.
talvo_snapshot_has_key() { grep -q -i -x -F "[HKEY_CURRENT_USER\\$1]" "$TALVO_REG_SNAPSHOT"; }
talvo_snapshot_has_value() {
    local key="${1,,}"
    awk -v header="[hkey_current_user\\${key//\\/\\\\}]" -v name="\"${2,,}\"=" '
        /^\[/ { inside = (tolower($0) == header); next }
        inside && index(tolower($0), name) == 1 { found = 1 }
        END { exit !found }' "$TALVO_REG_SNAPSHOT"
}

# Lists which processes of the given names run in this prefix: Wine shows a Windows process
# under its program path, and the process carries the prefix in its environment.
talvo_running_processes() {
    local pid exe name wanted
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ -r "/proc/$pid/environ" ] || continue
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -q -x "WINEPREFIX=$WINEPREFIX" || continue
        exe="$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | head -n 1)"
        name="${exe##*[\\/]}"
        for wanted in "$@"; do
            if [ "${name,,}" = "${wanted,,}" ]; then echo "$wanted"; fi
        done
    done
}

wait_for_process() {
    local name="$1" want_running="$2"
    for _ in $(seq 1 "$(talvo_scaled 100)"); do
        if [ -n "$(talvo_running_processes "$name")" ]; then
            [ "$want_running" = 1 ] && return 0
        else
            [ "$want_running" = 0 ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# Prints one line per planted item: present or removed.
show_installation_state() {
    local key folder answered=1 state
    talvo_registry_snapshot 2>/dev/null || answered=0
    for key in "${TALVO_REGISTRY_KEYS[@]}"; do
        state="no answer"
        if [ "$answered" = 1 ]; then
            if talvo_snapshot_has_key "$key"; then state=present; else state=removed; fi
        fi
        echo "  $state  HKCU\\$key"
    done
    state="no answer"
    if [ "$answered" = 1 ]; then
        if talvo_snapshot_has_value 'Software\Microsoft\Windows\CurrentVersion\Run' BrantEmber; then state=present; else state=removed; fi
    fi
    echo "  $state  HKCU\\...\\Run  BrantEmber"
    for folder in "${TALVO_APP_FOLDERS[@]}"; do
        if [ -e "$TALVO_LOCAL/$folder" ]; then echo "  present  %LOCALAPPDATA%\\${folder//\//\\}"; else echo "  removed  %LOCALAPPDATA%\\${folder//\//\\}"; fi
    done
    if [ -e "$TALVO_DESKTOP/Talvo.lnk" ]; then echo "  present  Desktop\\Talvo.lnk"; else echo "  removed  Desktop\\Talvo.lnk"; fi
    if [ -e "$TALVO_PROGRAMS/Talvo" ]; then echo "  present  Start menu\\Talvo"; else echo "  removed  Start menu\\Talvo"; fi
    local name
    for name in Talvo.exe BrantCollabHost.exe; do
        if [ -n "$(talvo_running_processes "$name")" ]; then echo "  running  $name"; else echo "  stopped  $name"; fi
    done
}

# The top-level window of our dialogs, by title; empty when none is shown. A window named as
# the second argument is passed over (Wine takes a moment to take a closed dialog away).
find_dialog_window() {
    xdotool search --onlyvisible --name '^Talvo' 2>/dev/null | grep -v -x "${1:-none}" | tail -n 1
}

# wait_for_dialog_window [TENTHS_OF_SECONDS] [WINDOW_TO_PASS_OVER], the budget scaled
wait_for_dialog_window() {
    local window=""
    for _ in $(seq 1 "$(talvo_scaled "${1:-200}")"); do
        window="$(find_dialog_window "${2:-none}")"
        [ -n "$window" ] && { echo "$window"; return 0; }
        sleep 0.1
    done
    return 1
}

# Presses Return on the confirm dialog, whose action button has the focus, and prints the
# progress dialog's window once it is shown; fails when none comes up.
accept_confirm_dialog() {
    local confirm="$1"
    send_key "$confirm" Return
    sleep 0.5
    wait_for_dialog_window 200 "$confirm"
}

window_size() { xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry/ {print $2}'; }

send_key() {
    local window="$1" key="$2"
    xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
    xdotool key --window "$window" "$key" >/dev/null 2>&1 || true
}

screenshot_window() {
    local window="$1" file="$2"
    import -window "$window" "$file" >/dev/null 2>&1 || import -window root "$file" >/dev/null 2>&1 || true
}
