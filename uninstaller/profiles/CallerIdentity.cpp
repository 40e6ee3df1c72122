/*
 * Reads the process token once into a CallerIdentity and answers permission questions from that
 * value alone. The two predicates make no system calls, so their answers depend only on their
 * arguments. Failures inside the reading leave an empty SID or a false flag, which grants nothing.
 */
#include "uninstaller/profiles/CallerIdentity.h"

#include "common/ScopedHandles.h"
#include "common/StringUtils.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

namespace profiles {

namespace {

constexpr wchar_t kLocalSystemSid[] = L"S-1-5-18";

std::wstring userSidOf(HANDLE token) {
    DWORD needed = 0;
    // This call has no buffer and is expected to fail; it only reports the size needed, and zero
    // means that even this could not be learned.
    GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    if (needed == 0) {
        return {};
    }
    // TOKEN_USER holds a pointer into the same buffer, which must be aligned for it.
    std::vector<ULONGLONG> buffer(needed / sizeof(ULONGLONG) + 1);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(ULONGLONG)),
                             &needed)) {
        return {};
    }
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(user->User.Sid, &text)) {
        return {};
    }
    // The system allocated the text, so the owner holds it until the returned string has been
    // built from it.
    const common::UniqueLocal owner(text);
    return text;
}

bool isElevated(HANDLE token) {
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) &&
           elevation.TokenIsElevated != 0;
}

}  // namespace

CallerIdentity readCallerIdentity() {
    CallerIdentity caller;
    common::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        return caller;
    }
    caller.sid = userSidOf(token.get());
    caller.isSystem = caller.sid == kLocalSystemSid;
    caller.isElevated = isElevated(token.get());
    return caller;
}

bool mayRemoveForEveryProfile(const CallerIdentity& caller) { return caller.isSystem || caller.isElevated; }

bool isCallersOwnProfile(const CallerIdentity& caller, const std::wstring& sid) {
    // The empty check keeps an unreadable token from matching an entry whose SID is empty too.
    return !caller.isSystem && !caller.sid.empty() && compareIgnoreCase(caller.sid, sid) == 0;
}

}  // namespace profiles
