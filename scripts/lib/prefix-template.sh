# Source this file. One Wine prefix per test run (wineboot, registry defaults, fonts) is made
# once, beside the build, and every sandbox of the run starts from a copy of it
# (TALVO_PREFIX_TEMPLATE, read by scripts/wine-env.sh).
#   talvo_start_prefix_template     starts making it in the background
#   talvo_finish_prefix_template    waits for it and exports TALVO_PREFIX_TEMPLATE
#   talvo_remove_prefix_template    deletes it

talvo_template_lib_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
TALVO_PREFIX_TEMPLATE_ROOT="/tmp/talvo-wine-template-$$"

talvo_start_prefix_template() {
    (
        export TALVO_PREFIX_TEMPLATE='' TALVO_KEEP_WINE=1
        source "$talvo_template_lib_root/scripts/wine-env.sh" "template-$$"
        # The server writes the registry to the prefix's files when it ends.
        wineserver -k </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
        talvo_wine_teardown
        # Links a new prefix makes to HOME would dangle in the copies: they become plain folders.
        find "$WINEPREFIX/drive_c/users" -type l -lname "$HOME*" | while read -r link; do
            rm -f "$link"
            mkdir -p "$link"
        done
        rm -rf "$HOME" "$XDG_RUNTIME_DIR" "$TALVO_WINE_ROOT/fonts.conf" "$TALVO_WINE_ROOT/display"
    ) </dev/null >/dev/null 2>&1 &
    TALVO_PREFIX_TEMPLATE_PID=$!
}

talvo_finish_prefix_template() {
    wait "$TALVO_PREFIX_TEMPLATE_PID" || true
    if [ -f "$TALVO_PREFIX_TEMPLATE_ROOT/prefix/system.reg" ]; then
        export TALVO_PREFIX_TEMPLATE="$TALVO_PREFIX_TEMPLATE_ROOT/prefix"
    else
        echo "No Wine prefix template: every sandbox runs wineboot itself." >&2
    fi
}

talvo_remove_prefix_template() {
    if [ -n "${TALVO_PREFIX_TEMPLATE_PID:-}" ]; then wait "$TALVO_PREFIX_TEMPLATE_PID" 2>/dev/null || true; fi
    rm -rf "$TALVO_PREFIX_TEMPLATE_ROOT"
}
