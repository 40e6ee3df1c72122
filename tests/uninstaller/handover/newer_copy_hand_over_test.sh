#!/usr/bin/env bash
# Signing needs the Linux side: this makes version-stamped copies of the test program, signs
# them with certificates of two publishers made here, and runs the hand-over cases on them.
set -euo pipefail
test_exe="${TALVO_BUILD_DIR:?}/tests_uninstaller.exe"
work="$(mktemp -d /tmp/talvo-signing-XXXXXX)"
trap 'rm -rf "$work"' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

for name in own newer same lower unstartable swap-unsigned; do
    cp "$test_exe" "$work/$name.exe"
done
stamps="$(windows_path "$work/own.exe")|1.2.3.4;$(windows_path "$work/newer.exe")|1.2.10.0"
stamps="$stamps;$(windows_path "$work/same.exe")|1.2.3.4;$(windows_path "$work/lower.exe")|1.2.2.9"
stamps="$stamps;$(windows_path "$work/unstartable.exe")|1.2.10.0;$(windows_path "$work/swap-unsigned.exe")|1.2.10.7"
TALVO_ENGINE_CHILD=1 TALVO_ENGINE_STAMP="$stamps" \
    wine "$test_exe" --gtest_filter='EngineChild.StampVersions' --gtest_color=no >"$work/stamp.txt" 2>&1 </dev/null ||
    { cat "$work/stamp.txt"; exit 1; }

for publisher in A B; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout "$work/key-$publisher.pem" \
        -out "$work/cert-$publisher.pem" -subj "/CN=Test Publisher $publisher/O=Talvo Tests $publisher" \
        -addext "extendedKeyUsage=codeSigning" 2>/dev/null
done
sign() {  # publisher, input, output
    osslsigncode sign -certs "$work/cert-$1.pem" -key "$work/key-$1.pem" -in "$work/$2" -out "$work/$3" >/dev/null
}
sign A own.exe own-A.exe
sign A newer.exe newer-A.exe
sign B newer.exe newer-B.exe
sign A same.exe same-A.exe
sign A lower.exe lower-A.exe
# Marked as a DLL before signing: the signature and the version check out, but no process can
# be made from it.
"$(dirname "${BASH_SOURCE[0]}")/../../support/mark-as-dll.sh" "$work/unstartable.exe"
sign A unstartable.exe newer-A-unstartable.exe
# One byte changed inside the signed image: the signature no longer matches the content.
cp "$work/newer-A.exe" "$work/newer-A-tampered.exe"
python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(0x400); b = f.read(1)[0]; f.seek(0x400); f.write(bytes([b ^ 0xFF]))' \
    "$work/newer-A-tampered.exe"
mv "$work/own.exe" "$work/own-unsigned.exe"
mv "$work/newer.exe" "$work/newer-unsigned.exe"

# Output goes through a file: the started copies get consoles whose hosts may outlive them and
# would hold a pipe open.
status=0
TALVO_ENGINE_SIGNED_DIR="$work" wine "$test_exe" --gtest_filter="${TALVO_HANDOVER_FILTER:-Cases/NewerCopyHandOver.*:NewerCopyHandOverSwap.*}" --gtest_color=no \
    >"$work/log.txt" 2>&1 </dev/null || status=$?
cat "$work/log.txt"
exit $status
