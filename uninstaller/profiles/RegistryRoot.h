#pragma once

#include "common/ScopedHandles.h"

#include <windows.h>

namespace profiles {

// A registry key that removal steps work below. Borrowed: a predefined key such as
// the current user's root key, or a key whose owner outlives this one; never closed here. Owned: closed
// with this value. Empty: the user has no such root (a profile without a classes hive).
class RegistryRoot {
public:
    RegistryRoot() = default;
    static RegistryRoot borrowed(HKEY key);
    static RegistryRoot owned(common::UniqueHkey key);

    HKEY get() const { return owned_ ? owned_.get() : borrowed_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    HKEY borrowed_ = nullptr;
    common::UniqueHkey owned_;
};

}  // namespace profiles
