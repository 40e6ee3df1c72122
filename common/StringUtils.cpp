#include "common/StringUtils.h"

#include <windows.h>

namespace {

template <typename Char>
Char lowerAsciiUnit(Char unit) {
    return (unit >= Char('A') && unit <= Char('Z')) ? Char(unit - Char('A') + Char('a')) : unit;
}

template <typename String>
String lowerAsciiCopy(const String& text) {
    String result(text);
    for (auto& unit : result) {
        unit = lowerAsciiUnit(unit);
    }
    return result;
}

}  // namespace

std::wstring toWide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (units <= 0) {
        return {};
    }
    std::wstring result(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, result.data(), units);
    return result;
}

std::string toNarrow(const wchar_t* utf16, size_t length) {
    if (utf16 == nullptr || length == 0) {
        return {};
    }
    const int units = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, units, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::string toNarrow(const std::wstring& utf16) { return toNarrow(utf16.data(), utf16.size()); }

std::wstring joinStrings(const std::vector<std::wstring>& parts, const std::wstring& separator) {
    std::wstring result;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            result += separator;
        }
        result += parts[i];
    }
    return result;
}

std::string toLowerAscii(const std::string& text) { return lowerAsciiCopy(text); }

std::wstring toLowerAscii(const std::wstring& text) { return lowerAsciiCopy(text); }

bool containsIgnoreCase(const std::string& haystack, const std::string& needle) {
    return toLowerAscii(haystack).find(toLowerAscii(needle)) != std::string::npos;
}

int compareIgnoreCase(const std::wstring& a, const std::wstring& b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const int left = lowerAsciiUnit(a[i]);
        const int right = lowerAsciiUnit(b[i]);
        if (left != right) {
            return left - right;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() > b.size() ? 1 : -1;
}

std::wstring unixTimeString() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    constexpr unsigned long long ticksPerSecond = 10'000'000ULL;
    constexpr unsigned long long secondsFrom1601To1970 = 11'644'473'600ULL;
    return std::to_wstring(ticks.QuadPart / ticksPerSecond - secondsFrom1601To1970);
}
