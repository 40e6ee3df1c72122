#pragma once

#include <string>

namespace testing_support {

// Unix paths handed over by CTest, turned into Windows paths on Wine's Z: drive.
std::wstring windowsPathFromUnix(const std::string& unixPath);
std::wstring sourcePath(const std::wstring& relative);
std::wstring buildPath(const std::wstring& relative);
std::wstring builtExePath();

}  // namespace testing_support
