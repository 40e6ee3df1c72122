# Shared by the end-to-end tests: each test gets its own Wine prefix, a planted installation
# and the built program, signed with a throw-away certificate, and drives it with keys.
set -euo pipefail
talvo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
: "${TALVO_EXE:?TALVO_EXE names the built program}"
: "${TALVO_BUILD_DIR:?TALVO_BUILD_DIR names the build folder}"
TALVO_DUMMY_CLIENT="$TALVO_BUILD_DIR/talvo_dummy_client.exe"

e2e_start_sandbox() {
    source "$talvo_root/scripts/wine-env.sh" "e2e-$1-$$"
    trap e2e_finish EXIT
    source "$talvo_root/scripts/lib/installation.sh"
    E2E_SHOTS="${TALVO_SCREENSHOT_DIR:-$TALVO_WINE_ROOT/shots}"
    mkdir -p "$E2E_SHOTS"
    E2E_EXE="$TALVO_WINE_ROOT/TalvoUninstaller.exe"
    e2e_sign "$TALVO_EXE" "$E2E_EXE"
}

e2e_failures=0
e2e_finish() {
    local status=$?
    talvo_wine_teardown
    if [ "$status" -ne 0 ] || [ "$e2e_failures" -ne 0 ]; then
        echo "FAILED ($e2e_failures failed checks)"
        exit 1
    fi
    echo "PASSED"
}

# Signs a copy of the program with a self-signed code-signing certificate made for this run.
e2e_sign() {
    local source="$1" target="$2" keys="$TALVO_WINE_ROOT/signing"
    mkdir -p "$keys"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Brant Systems Test Signing" \
        -addext "extendedKeyUsage=codeSigning" -keyout "$keys/key.pem" -out "$keys/cert.pem" >/dev/null 2>&1
    osslsigncode sign -certs "$keys/cert.pem" -key "$keys/key.pem" -n "Talvo uninstaller" \
        -in "$source" -out "$target" >/dev/null
}

# e2e_newer_copy TARGET [signed] [unstartable]: a copy of the program stamped with the higher
# product version 9.0.0.0; "unstartable" marks it as a DLL, so that no process can be made from
# it; "signed" then signs it with the certificate of e2e_sign's run (made by it at first use).
e2e_newer_copy() {
    local target="$1" stamped="$1.unsigned" argument signed=0 unstartable=0
    for argument in "${@:2}"; do
        case "$argument" in
        signed) signed=1 ;;
        unstartable) unstartable=1 ;;
        esac
    done
    cp "$TALVO_EXE" "$stamped"
    TALVO_ENGINE_CHILD=1 TALVO_ENGINE_STAMP="$(winepath -w "$stamped")|9.0.0.0" \
        wine "$TALVO_BUILD_DIR/tests_uninstaller.exe" --gtest_filter=EngineChild.StampVersions \
        </dev/null >"$TALVO_WINE_ROOT/stamp.txt" 2>&1 || cat "$TALVO_WINE_ROOT/stamp.txt"
    grep -q 'PASSED' "$TALVO_WINE_ROOT/stamp.txt" || return 1
    if [ "$unstartable" = 1 ]; then
        bash "$talvo_root/tests/support/mark-as-dll.sh" "$stamped"
    fi
    if [ "$signed" = 1 ]; then
        if [ ! -f "$TALVO_WINE_ROOT/signing/cert.pem" ]; then
            e2e_sign "$stamped" "$target"
        else
            osslsigncode sign -certs "$TALVO_WINE_ROOT/signing/cert.pem" -key "$TALVO_WINE_ROOT/signing/key.pem" \
                -n "Talvo uninstaller" -in "$stamped" -out "$target" >/dev/null
        fi
        rm -f "$stamped"
    else
        mv "$stamped" "$target"
    fi
}

check() {
    local description="$1"
    shift
    if "$@"; then
        echo "ok: $description"
    else
        echo "NOT OK: $description"
        e2e_failures=$((e2e_failures + 1))
    fi
}

is_absent() { [ ! -e "$1" ]; }
log_text() { tr -d '\r' <"$TALVO_LOG" 2>/dev/null || true; }
log_has() { log_text | grep -E -q -- "$1"; }
# A missing log lacks nothing: it fails the check instead of passing it.
log_lacks() { [ -f "$TALVO_LOG" ] && ! log_has "$1"; }

# Starts the program from the given Unix path in the background; its pid is in E2E_PID.
start_uninstaller() {
    (cd "$TALVO_USER_DIR" && exec wine "$1" </dev/null >/dev/null 2>&1) &
    E2E_PID=$!
}

# Waits for the program to end; fails after the given number of seconds (scaled).
wait_for_exit() {
    local seconds="$(talvo_scaled "${1:-30}")"
    for _ in $(seq 1 $((seconds * 10))); do
        kill -0 "$E2E_PID" 2>/dev/null || { wait "$E2E_PID"; return $?; }
        sleep 0.1
    done
    return 124
}

# wait_until SECONDS COMMAND...: polls the condition about every tenth of a second; fails when it
# has not come true within the given seconds (scaled).
wait_until() {
    local seconds="$(talvo_scaled "$1")"
    shift
    # By the clock, not by a count of polls: a slow condition must not stretch the wait.
    local deadline=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$deadline" ]; do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# The hidden command of the self-removal works on for a moment after the program's exit: it has
# ended when the install folder and the program's temporary copy are gone.
self_removal_done() { [ ! -e "$TALVO_LOCAL/BrantEmber" ] && ! ls "$TALVO_TEMP" 2>/dev/null | grep -E -q '^TVO'; }

# Presses Return on the progress dialog until the program has ended: Return does nothing while
# the uninstall runs and activates Done once it has finished.
finish_progress_dialog() {
    local window="$1"
    for _ in $(seq 1 "$(talvo_scaled 60)"); do
        kill -0 "$E2E_PID" 2>/dev/null || return 0
        send_key "$window" Return
        sleep 0.5
    done
    return 1
}

# Done ends a finished run; a run that left something (under Wine, a Unix link to a folder
# always stays) ends in the incomplete state, whose Close keeps everything for the next run.
end_progress_dialog() {
    local window="$1"
    for _ in $(seq 1 "$(talvo_scaled 60)"); do
        kill -0 "$E2E_PID" 2>/dev/null || return 0
        if log_text | grep -q -E 'onUninstallIncomplete::$'; then
            send_key "$window" Escape
        else
            send_key "$window" Return
        fi
        sleep 0.5
    done
    return 1
}

# The registry checks read one export of the hive (talvo_registry_snapshot); an export that
# did not come fails them in either direction.
nothing_removed() {
    local key folder
    talvo_registry_snapshot || return 1
    for key in "${TALVO_REGISTRY_KEYS[@]}"; do talvo_snapshot_has_key "$key" || return 1; done
    for folder in "${TALVO_APP_FOLDERS[@]}"; do [ -e "$TALVO_LOCAL/$folder" ] || return 1; done
    [ -e "$TALVO_DESKTOP/Talvo.lnk" ] && [ -e "$TALVO_PROGRAMS/Talvo" ]
}

everything_removed() {
    local key folder
    talvo_registry_snapshot || return 1
    for key in "${TALVO_REGISTRY_KEYS[@]}"; do
        if talvo_snapshot_has_key "$key"; then echo "  still there: HKCU\\$key"; return 1; fi
    done
    if talvo_snapshot_has_value 'Software\Microsoft\Windows\CurrentVersion\Run' BrantEmber; then
        echo "  still there: the Run value"
        return 1
    fi
    for folder in "${TALVO_APP_FOLDERS[@]}"; do
        if [ -e "$TALVO_LOCAL/$folder" ]; then echo "  still there: $folder"; return 1; fi
    done
    [ ! -e "$TALVO_DESKTOP/Talvo.lnk" ] && [ ! -e "$TALVO_PROGRAMS/Talvo" ]
}

siblings_survive() {
    talvo_registry_snapshot && talvo_snapshot_has_key 'Software\Classes\keepme' &&
        talvo_snapshot_has_value 'Software\Microsoft\Windows\CurrentVersion\Run' KeepMe &&
        [ -e "$TALVO_DESKTOP/Notes.txt" ]
}

# Colour of one pixel of a PNG as #RRGGBB.
pixel_colour() { convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6; }
export -f pixel_colour
