#!/usr/bin/env bash
# Directory links can only be made from the Linux side under Wine: this plants them inside and
# in place of the client's folders, runs the removal, and checks that the canaries they point
# at are untouched.
set -euo pipefail
test_exe="${TALVO_BUILD_DIR:?}/tests_uninstaller.exe"
root="$(mktemp -d /tmp/talvo-links-XXXXXX)"
trap 'rm -rf "$root"' EXIT

for canary in canary canary/nested canary-whole canary-start-menu; do
    mkdir -p "$root/$canary"
    printf 'canary' >"$root/$canary/keep.txt"
done
mkdir -p "$root/Local/BrantEmber/sub" "$root/Desktop" "$root/Programs" "$root/Temp"
printf 'data' >"$root/Local/BrantEmber/data.txt"
printf 'data' >"$root/Local/BrantEmber/sub/more.txt"
ln -s "$root/canary" "$root/Local/BrantEmber/link-to-canary"
ln -s "$root/canary-whole" "$root/Local/BrantEmberLauncher_arm"
ln -s "$root/canary-start-menu" "$root/Programs/Talvo"

status=0
TALVO_ENGINE_LINK_ROOT="$root" wine "$test_exe" --gtest_filter='FolderLinks.*' --gtest_color=no \
    >"$root/log.txt" 2>&1 </dev/null || status=$?
cat "$root/log.txt"
for canary in canary canary/nested canary-whole canary-start-menu; do
    if [ "$(cat "$root/$canary/keep.txt" 2>/dev/null)" != "canary" ]; then
        echo "FAILED: $canary/keep.txt was touched" >&2
        status=1
    fi
done
exit $status
