#include "tests/support/TestPaths.h"

#include "common/StringUtils.h"

#include <cstdlib>

namespace testing_support {

namespace {

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::wstring joinRelative(const std::wstring& base, const std::wstring& relative) {
    std::wstring result = base;
    if (!relative.empty()) {
        result += L'\\';
        for (wchar_t unit : relative) {
            result += unit == L'/' ? L'\\' : unit;
        }
    }
    return result;
}

}  // namespace

std::wstring windowsPathFromUnix(const std::string& unixPath) {
    if (unixPath.empty() || unixPath.front() != '/') {
        return toWide(unixPath);
    }
    std::wstring result = L"Z:";
    for (wchar_t unit : toWide(unixPath)) {
        result += unit == L'/' ? L'\\' : unit;
    }
    return result;
}

std::wstring sourcePath(const std::wstring& relative) {
    return joinRelative(windowsPathFromUnix(environmentText("TALVO_SOURCE_DIR")), relative);
}

std::wstring buildPath(const std::wstring& relative) {
    return joinRelative(windowsPathFromUnix(environmentText("TALVO_BUILD_DIR")), relative);
}

std::wstring builtExePath() { return windowsPathFromUnix(environmentText("TALVO_EXE")); }

}  // namespace testing_support
