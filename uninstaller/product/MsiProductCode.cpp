/*
 * Finds the product's MSI installations through the UpgradeCodes keys of Windows Installer and
 * logs how to remove them. The value names under such a key are product codes in packed form,
 * which are unpacked into the braced GUIDs that msiexec takes. The results are grouped by scope,
 * with at most one record for the user and one for the machine. An UpgradeCode key counts as an
 * installation even if it yields no usable product code, and the logged hint is then worded
 * generally.
 */
#include "uninstaller/product/MsiProductCode.h"

#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/product/InstallationDiscovery.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <optional>

namespace uninstaller {

namespace {

// A GUID has 32 hexadecimal digits once its braces and dashes are left out.
constexpr size_t kPackedGuidLength = 32;
// Value names under an UpgradeCodes key are packed product codes: 32 characters.
constexpr DWORD kValueNameCapacity = 64;

std::wstring reversed(const std::wstring& text, size_t offset, size_t length) {
    std::wstring part = text.substr(offset, length);
    std::reverse(part.begin(), part.end());
    return part;
}

// The product codes registered under an UpgradeCode's key; nothing when the key is absent.
std::optional<std::vector<std::wstring>> registeredProductCodes(HKEY root, const std::wstring& upgradeCodeKey) {
    common::UniqueHkey key;
    if (RegOpenKeyExW(root, upgradeCodeKey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<std::wstring> productCodes;
    for (DWORD index = 0;; ++index) {
        std::array<wchar_t, kValueNameCapacity> name{};
        // Goes in as the buffer's capacity and comes back as the length of the name, so it must be
        // set again for each call.
        DWORD nameLength = kValueNameCapacity;
        const LSTATUS status =
            RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        // A name too long for the buffer cannot be a packed code; it is passed over and the
        // enumeration goes on.
        if (status != ERROR_SUCCESS) {
            continue;
        }
        // Names that are not packed GUIDs, such as the empty name of a default value, unpack to an
        // empty string and are dropped.
        std::wstring productCode = unpackMsiGuid(std::wstring(name.data(), nameLength));
        if (!productCode.empty()) {
            productCodes.push_back(std::move(productCode));
        }
    }
    return productCodes;
}

// Present when any of the product's UpgradeCodes is registered under this root.
bool findInstallation(HKEY root, const wchar_t* upgradeCodesParent, MsiInstallation& installation) {
    bool present = false;
    for (const wchar_t* upgradeCode : installation::kUpgradeCodes) {
        const std::wstring key = joinStrings({upgradeCodesParent, L"UpgradeCodes", upgradeCode}, L"\\");
        std::optional<std::vector<std::wstring>> productCodes = registeredProductCodes(root, key);
        // Only a key that could not be opened is skipped; an opened key without codes gives an
        // empty list and still counts as present.
        if (!productCodes) {
            continue;
        }
        present = true;
        for (std::wstring& productCode : *productCodes) {
            // The same product code may stand under both UpgradeCodes but must be reported once.
            // Exact comparison is enough because unpackMsiGuid gives capitals throughout.
            if (std::find(installation.productCodes.begin(), installation.productCodes.end(), productCode) ==
                installation.productCodes.end()) {
                installation.productCodes.push_back(std::move(productCode));
            }
        }
    }
    return present;
}

}  // namespace

// Undoes the packing: the first three groups are reversed as a whole, and in the remaining 16
// digits each pair is swapped. For example, 0123456789ABCDEF0123456789ABCDEF becomes
// {76543210-BA98-FEDC-1032-547698BADCFE}. Input of another length or with other characters gives
// an empty string.
std::wstring unpackMsiGuid(const std::wstring& packed) {
    if (packed.size() != kPackedGuidLength ||
        !std::all_of(packed.begin(), packed.end(), [](wchar_t unit) { return std::iswxdigit(unit) != 0; })) {
        return {};
    }
    std::wstring bytes;
    for (size_t offset = 16; offset < kPackedGuidLength; offset += 2) {
        bytes += packed[offset + 1];
        bytes += packed[offset];
    }
    // The swapped digits supply the last two groups, 4 and 12 digits long.
    std::wstring guid = L"{" + reversed(packed, 0, 8) + L"-" + reversed(packed, 8, 4) + L"-" + reversed(packed, 12, 4) +
                        L"-" + bytes.substr(0, 4) + L"-" + bytes.substr(4) + L"}";
    std::transform(guid.begin(), guid.end(), guid.begin(), [](wchar_t unit) { return std::towupper(unit); });
    return guid;
}

// Gives no element or exactly one, which holds the codes of both UpgradeCodes together.
std::vector<MsiInstallation> findUserMsiInstallations(const profiles::UserProfile& profile) {
    MsiInstallation perUser;
    if (findInstallation(profile.hiveRoot(), installation::kUserUpgradeCodesParent, perUser)) {
        return {std::move(perUser)};
    }
    return {};
}

std::vector<MsiInstallation> findMachineMsiInstallations() {
    MsiInstallation perMachine;
    // Decides later which wording logMsiRemovalHints chooses.
    perMachine.perMachine = true;
    if (findInstallation(HKEY_LOCAL_MACHINE, installation::kMachineUpgradeCodesParent, perMachine)) {
        return {std::move(perMachine)};
    }
    return {};
}

// The user's installation comes first, then the machine's; the hints are logged in the same order.
std::vector<MsiInstallation> findMsiInstallations(const profiles::UserProfile& profile) {
    std::vector<MsiInstallation> installations = findUserMsiInstallations(profile);
    for (MsiInstallation& perMachine : findMachineMsiInstallations()) {
        installations.push_back(std::move(perMachine));
    }
    return installations;
}

void logMsiRemovalHints(const std::vector<MsiInstallation>& installations) {
    for (const MsiInstallation& found : installations) {
        // A machine-wide installation can only be removed by an administrator.
        const char* scope = found.perMachine ? "MSI installation (per-machine): remove it as administrator with"
                                             : "MSI installation (per-user): remove it with";
        // Without a product code no complete command can be given, so the hint names the Control
        // Panel as another way.
        if (found.productCodes.empty()) {
            LOG_INFO(scope << " msiexec /x and its product code, or from the Control Panel's program list");
        }
        for (const std::wstring& productCode : found.productCodes) {
            LOG_INFO(scope << " msiexec /x " << toNarrow(productCode) << " /quiet");
        }
    }
}

}  // namespace uninstaller
