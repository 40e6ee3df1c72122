#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace profiles {

// A REG_SZ or REG_EXPAND_SZ value of root\subKey, as stored (nothing expanded); empty when the
// key or value is missing or of another type. `expandable`, when given, tells REG_EXPAND_SZ.
std::optional<std::wstring> readTextValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                                          bool* expandable = nullptr);

}  // namespace profiles
