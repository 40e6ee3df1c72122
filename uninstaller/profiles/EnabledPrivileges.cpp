/*
 * Switches on a set of token privileges in the constructor and hands the saved state back to the
 * system in the destructor. The token handle and the saved state must live as long as the object,
 * and changed_ decides whether there is anything to undo.
 */
#include "uninstaller/profiles/EnabledPrivileges.h"

namespace profiles {

namespace {

std::vector<ULONGLONG> privilegesBuffer(size_t count) {
    // TOKEN_PRIVILEGES already holds one entry, so there is one to spare. For two names that is 16
    // + 24 = 40 bytes, giving 6 elements or 48 bytes.
    const size_t bytes = sizeof(TOKEN_PRIVILEGES) + count * sizeof(LUID_AND_ATTRIBUTES);
    return std::vector<ULONGLONG>(bytes / sizeof(ULONGLONG) + 1, 0);
}

}  // namespace

EnabledPrivileges::EnabledPrivileges(const std::vector<std::wstring>& names) {
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token_.put())) {
        return;
    }
    std::vector<ULONGLONG> wanted = privilegesBuffer(names.size());
    auto* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(wanted.data());
    for (const std::wstring& name : names) {
        // The buffer starts zeroed, so the count doubles as the index of the next free entry.
        LUID_AND_ATTRIBUTES& entry = privileges->Privileges[privileges->PrivilegeCount];
        if (!LookupPrivilegeValueW(nullptr, name.c_str(), &entry.Luid)) {
            return;
        }
        entry.Attributes = SE_PRIVILEGE_ENABLED;
        ++privileges->PrivilegeCount;
    }
    previousState_ = privilegesBuffer(names.size());
    DWORD previousBytes = static_cast<DWORD>(previousState_.size() * sizeof(ULONGLONG));
    if (!AdjustTokenPrivileges(token_.get(), FALSE, privileges, previousBytes,
                               reinterpret_cast<TOKEN_PRIVILEGES*>(previousState_.data()), &previousBytes)) {
        return;
    }
    // The call succeeds with ERROR_NOT_ALL_ASSIGNED when the token lacks one of them.
    allEnabled_ = GetLastError() == ERROR_SUCCESS;
    // Set even when only some privileges were assigned, since those still have to be put back.
    changed_ = true;
}

EnabledPrivileges::~EnabledPrivileges() {
    if (!changed_) {
        return;
    }
    // Restoring overwrites the thread's last error, which code after the scope may still want to
    // read.
    const DWORD savedError = GetLastError();
    // The previous state lists only the privileges this call changed.
    AdjustTokenPrivileges(token_.get(), FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(previousState_.data()), 0, nullptr,
                          nullptr);
    SetLastError(savedError);
}

}  // namespace profiles
