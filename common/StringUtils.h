#pragma once

// Text encoding and the ASCII-only case folding that every path and key comparison uses.

#include <string>
#include <string_view>
#include <vector>

std::wstring toWide(const std::string& utf8);
std::string toNarrow(const std::wstring& utf16);
std::string toNarrow(const wchar_t* utf16, size_t length);

std::wstring joinStrings(const std::vector<std::wstring>& parts, const std::wstring& separator);

// Only A to Z are folded; letters beyond ASCII stay as they are.
std::string toLowerAscii(const std::string& text);
std::wstring toLowerAscii(const std::wstring& text);

// Substring test anywhere in haystack, ASCII case folded. An empty needle is always found.
bool containsIgnoreCase(const std::string& haystack, const std::string& needle);

// Difference of the first differing folded units; otherwise -1, 0 or 1 by length.
int compareIgnoreCase(const std::wstring& a, const std::wstring& b);

// Whole seconds since 1970-01-01 UTC, in decimal.
std::wstring unixTimeString();
