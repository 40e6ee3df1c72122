#!/usr/bin/env bash
# The exe form and a real per-user MSI form (built with wixl, installed with the prefix's
# msiexec) side by side. Removing the exe form keeps HKCU\Software\Brant Ember Native, which
# holds the MSI form's install path, and says so in one Info line; the MSI form's uninstaller
# then still passes its checks and shows the MSI dialog, whose button opens the Control Panel.
source "$(dirname "${BASH_SOURCE[0]}")/quiet-lib.sh"
e2e_start_sandbox exe-and-user-msi

native_key='Software\Brant Ember Native'
# Packed as Windows Installer writes it: the product's first UpgradeCode.
user_upgrade_key='Software\Microsoft\Installer\UpgradeCodes\3A5C7E9B1D2F4A6C8E0B2D4F6A8C0E1B'
msi_folder="$TALVO_LOCAL/Talvo MSI"

build_user_msi() {
    local work="$TALVO_WINE_ROOT/msi"
    mkdir -p "$work"
    cp "$E2E_EXE" "$work/TalvoUninstaller.exe"
    cat >"$work/talvo.wxs" <<'WXS'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Talvo (per user)" Language="1033" Version="1.2.3.0" Manufacturer="Brant Systems"
           UpgradeCode="B9E7C5A3-F2D1-C6A4-E8B0-D2F4A6C8E0B1">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perUser" />
    <Media Id="1" Cabinet="talvo.cab" EmbedCab="yes" />
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="LocalAppDataFolder">
        <Directory Id="INSTALLDIR" Name="Talvo MSI">
          <Component Id="Uninstaller" Guid="5E0C2A4B-7D19-4F3E-9A61-2B8C4D6E8F10">
            <File Id="UninstallerExe" Name="TalvoUninstaller.exe" Source="TalvoUninstaller.exe" />
            <RegistryValue Root="HKCU" Key="Software\Brant Ember Native" Name="OriginalInstallPath"
                           Type="string" Value="[INSTALLDIR]" KeyPath="yes" />
            <RemoveFolder Id="RemoveInstallDir" On="uninstall" />
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Client" Level="1">
      <ComponentRef Id="Uninstaller" />
    </Feature>
  </Product>
</Wix>
WXS
    (cd "$work" && wixl -a x64 -o talvo.msi talvo.wxs) >/dev/null 2>&1 && echo "$work/talvo.msi"
}

plant_exe_installation "$E2E_EXE" "$TALVO_DUMMY_CLIENT"
msi="$(build_user_msi)" || msi=""
check "wixl builds the per-user MSI" test -n "$msi"
(cd "$TALVO_USER_DIR" && wine msiexec /i "$(winepath -w "$msi")" /qn </dev/null >/dev/null 2>&1) || true
check "msiexec installs it: its UpgradeCode is registered for the user" talvo_registry_has_key "$user_upgrade_key"
check "msiexec installs it: the MSI form's uninstaller is in its folder" test -e "$msi_folder/TalvoUninstaller.exe"
check "msiexec installs it: its install path is in $native_key" \
    bash -c "wine reg query 'HKCU\\$native_key' /v OriginalInstallPath </dev/null 2>/dev/null | grep -q 'Talvo MSI'"
run_quiet "$TALVO_LOCAL/BrantEmber/TalvoUninstaller.exe" /quiet 4
check "exe form removed: exit code 0" exit_code_is 0
check "exe form removed: the uninstall entry is gone" \
    talvo_registry_lacks_key 'Software\Microsoft\Windows\CurrentVersion\Uninstall\BrantTalvo'
check "exe form removed: its folders are gone" \
    bash -c "[ ! -e '$TALVO_LOCAL/BrantEmber' ] && [ ! -e '$TALVO_LOCAL/BrantEmberLauncher' ]"
check "exe form removed: $native_key is kept for the MSI form" talvo_registry_has_key "$native_key"
check "exe form removed: one Info line names the per-user MSI form that remains" \
    test "$(log_text | grep -c -E '<Info> .*Kept HKCU\\SOFTWARE\\Brant Ember Native for the per-user MSI installation \{[0-9A-F-]{36}\}$')" = 1
log_text | grep -E '<Info> .*Kept HKCU' | sed 's/^.*<Info> [^ ]* [^ ]* /  log: /'
check "exe form removed: the MSI form's files and marks are untouched" \
    bash -c "[ -e '$msi_folder/TalvoUninstaller.exe' ] && wine reg query 'HKCU\\$user_upgrade_key' </dev/null >/dev/null 2>&1"

start_uninstaller "$msi_folder/TalvoUninstaller.exe"
confirm="$(wait_for_dialog_window)" || confirm=""
check "the MSI form's uninstaller shows its confirm dialog" test -n "$confirm"
sleep 0.5
[ -n "$confirm" ] && screenshot_window "$confirm" "$E2E_SHOTS/exe-and-user-msi-confirm.png"
[ -n "$confirm" ] && send_key "$confirm" Return
check "the MSI form's uninstaller ends after its button" wait_for_exit 15
check "it ran from the per-user MSI folder" log_has 'In user msi install folder$'
check "it took the MSI path: no exe installation" log_has 'runUninstallFlow::isExeInstalled:0$'
programs_window=""
for _ in $(seq 1 100); do
    programs_window="$(xdotool search --onlyvisible --name 'Add/Remove Programs' 2>/dev/null | head -n 1 || true)"
    [ -n "$programs_window" ] && break
    sleep 0.2
done
check "its button opened Wine's Add/Remove Programs window" test -n "$programs_window"
check "the MSI form is still installed" talvo_registry_has_key "$user_upgrade_key"

(cd "$TALVO_USER_DIR" && wine msiexec /x "$(winepath -w "$msi")" /qn </dev/null >/dev/null 2>&1) || true
check "msiexec removes the MSI form afterwards" talvo_registry_lacks_key "$user_upgrade_key"
