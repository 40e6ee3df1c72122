#pragma once

// %NAME% expansion from a given table only: another user's folder settings name their own
// profile (%USERPROFILE%), which the caller's environment would turn into the caller's.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace profiles {

using PathVariables = std::vector<std::pair<std::wstring, std::wstring>>;

// The variables that are the same for every user of the machine: SystemDrive, SystemRoot, windir.
PathVariables machinePathVariables();

// `text` with each %NAME% replaced by its value from `variables` (names compared without case).
// Empty when a name is not in the table or a % has no partner: such a path cannot be named.
std::optional<std::wstring> expandPathVariables(const std::wstring& text, const PathVariables& variables);

// `text` as a full folder path below a drive or share ("C:\Users\x", "\\server\share\x"),
// without a trailing backslash; empty for a relative path, a root, or one that isSafePath refuses.
std::optional<std::wstring> asFullFolderPath(const std::wstring& text);

}  // namespace profiles
