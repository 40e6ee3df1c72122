#include "webinstaller/LineBreaker.h"

#include <cwctype>

std::vector<std::wstring> breakLines(const std::wstring& text, int width, const TextWidthMeasure& measureWidth) {
    std::vector<std::wstring> lines;
    std::wstring line;
    std::wstring word;
    for (const wchar_t character : text) {
        word += character;
        if (!std::iswalpha(character)) {
            line += word;
            word.clear();
        }
        // Overflow inside a word moves the whole word on; at its last character it stays.
        if (measureWidth(line + word) >= static_cast<float>(width)) {
            lines.push_back(line);
            line.clear();
        }
    }
    line += word;
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}
