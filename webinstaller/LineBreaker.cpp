#include "webinstaller/LineBreaker.h"

#include <cwctype>

namespace {

class Breaker {
public:
    Breaker(int width, const TextWidthMeasure& measureWidth)
        : limit(static_cast<float>(width)), measureWidth(measureWidth) {}

    void addWord(const std::wstring& letters, const std::wstring& ending) {
        // A word that fits together with its ending fits at every letter before it.
        if (!ending.empty() && !overflows(line + letters + ending)) {
            line += letters + ending;
            return;
        }
        placeLetters(letters);
        if (ending.empty()) {
            line += letters;
            return;
        }
        // Overflow at the ending keeps the word on its line.
        line += letters + ending;
        if (overflows(line)) {
            finishLine();
        }
    }

    std::vector<std::wstring> finish() {
        if (!line.empty()) {
            lines.push_back(line);
        }
        return std::move(lines);
    }

private:
    bool overflows(const std::wstring& candidate) const { return measureWidth(candidate) >= limit; }

    void finishLine() {
        lines.push_back(line);
        line.clear();
    }

    // As the word grows letter by letter, the line ends before it at each letter where the
    // line and the word so far overflow.
    void placeLetters(const std::wstring& letters) {
        size_t placed = 0;
        while (placed < letters.size() && overflows(line + letters)) {
            // The first longer part of the word that overflows: all longer ones do too.
            size_t low = placed + 1;
            size_t high = letters.size();
            while (low < high) {
                const size_t middle = low + (high - low) / 2;
                if (overflows(line + letters.substr(0, middle))) {
                    high = middle;
                } else {
                    low = middle + 1;
                }
            }
            finishLine();
            placed = low;
        }
    }

    const float limit;
    const TextWidthMeasure& measureWidth;
    std::vector<std::wstring> lines;
    std::wstring line;
};

}  // namespace

std::vector<std::wstring> breakLines(const std::wstring& text, int width, const TextWidthMeasure& measureWidth) {
    Breaker breaker(width, measureWidth);
    size_t position = 0;
    while (position < text.size()) {
        size_t end = position;
        while (end < text.size() && std::iswalpha(text[end])) {
            ++end;
        }
        const std::wstring letters = text.substr(position, end - position);
        const std::wstring ending = end < text.size() ? text.substr(end, 1) : std::wstring();
        breaker.addWord(letters, ending);
        position = end + ending.size();
    }
    return breaker.finish();
}
