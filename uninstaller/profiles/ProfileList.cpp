/*
 * Lists the machine's user profiles from the registry. The subkey names of the profile list are
 * gathered first, then each must look like a user's SID, have a stored path that resolves to a
 * full folder path, and name a folder that exists. An entry that fails one of these tests is
 * skipped and the others still count.
 */
#include "uninstaller/profiles/ProfileList.h"

#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/profiles/PathVariables.h"
#include "uninstaller/registry/Registry.h"

#include <array>
#include <optional>

namespace profiles {

namespace {

const wchar_t* const kProfileListKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
// Local and domain accounts, and Microsoft Entra ID accounts (the users of a machine that a
// cloud deployment tool manages).
const wchar_t* const kUserAccountPrefixes[] = {L"S-1-5-21-", L"S-1-12-1-"};
// The longest key name the registry allows, and its NUL.
constexpr DWORD kKeyNameUnits = 256;

std::vector<std::wstring> subkeyNames(HKEY key) {
    std::vector<std::wstring> names;
    std::array<wchar_t, kKeyNameUnits> name{};
    for (DWORD index = 0;; ++index) {
        // RegEnumKeyExW overwrites this with the length of the name found, so it must be set to
        // the full buffer size again in each round.
        DWORD length = kKeyNameUnits;
        const LSTATUS status =
            RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        // A name that doesn't fit is skipped; the index still moves on, so the loop can't stick
        // here.
        if (status == ERROR_MORE_DATA) {
            continue;
        }
        // The end of the list and any other error both stop here, and the names gathered so far
        // are returned.
        if (status != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name.data(), length);
    }
    return names;
}

std::optional<std::wstring> profileFolderOf(HKEY profileList, const std::wstring& sid) {
    bool expandable = false;
    const std::optional<std::wstring> stored = readRegistryString(profileList, sid, L"ProfileImagePath", &expandable);
    if (!stored) {
        return std::nullopt;
    }
    // Percent signs count only in a REG_EXPAND_SZ value; a REG_SZ path is taken as it stands.
    const std::optional<std::wstring> expanded =
        expandable ? expandPathVariables(*stored, machinePathVariables()) : stored;
    return expanded ? asFullFolderPath(*expanded) : std::nullopt;
}

bool isExistingFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test, so it is ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// Something must follow the prefix and the name may not end in a hyphen; after that each unit is
// checked in turn.
bool isUserAccountSid(const std::wstring& name) {
    for (const std::wstring prefix : kUserAccountPrefixes) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 || name.back() == L'-') {
            continue;
        }
        bool decimalParts = true;
        for (size_t index = prefix.size(); index < name.size() && decimalParts; ++index) {
            const wchar_t unit = name[index];
            // A hyphen must follow a digit: S-1-5-21-1--2 fails at its second hyphen in a row, and
            // S-1-5-21-100.bak fails at the dot. For the first unit the one before it is the
            // prefix's own closing hyphen, so the index is in range.
            const bool separator = unit == L'-' && name[index - 1] != L'-';
            decimalParts = separator || (unit >= L'0' && unit <= L'9');
        }
        if (decimalParts) {
            return true;
        }
    }
    return false;
}

std::vector<ProfileEntry> listUserProfiles(HKEY localMachine) {
    common::UniqueHkey profileList;
    // An unreadable list gives an empty result, which a caller can't tell from a machine without
    // user profiles.
    if (RegOpenKeyExW(localMachine, kProfileListKey, 0, KEY_READ, profileList.put()) != ERROR_SUCCESS) {
        LOG_WARN("Could not open the profile list");
        return {};
    }
    std::vector<ProfileEntry> profiles;
    for (const std::wstring& sid : subkeyNames(profileList.get())) {
        if (!isUserAccountSid(sid)) {
            continue;
        }
        const std::optional<std::wstring> folder = profileFolderOf(profileList.get(), sid);
        if (!folder) {
            LOG_DEBUG("Passed over profile " << toNarrow(sid) << ": no usable ProfileImagePath");
            continue;
        }
        if (!isExistingFolder(*folder)) {
            LOG_DEBUG("Passed over profile " << toNarrow(sid) << ": its folder " << toNarrow(*folder) << " is missing");
            continue;
        }
        profiles.push_back({sid, *folder});
    }
    return profiles;
}

}  // namespace profiles
