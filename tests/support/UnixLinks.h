#pragma once

#include <string>

namespace testing_support {

// Makes a Unix symbolic link `folder`\`name` to `target` (relative to `folder`, or a Unix
// path) by starting Wine's view of /bin/ln, and waits until Windows sees it. False when
// it did not appear.
bool createUnixSymlink(const std::wstring& folder, const std::wstring& target, const std::wstring& name);

}  // namespace testing_support
