#include "logging/SourceScrambling.h"

namespace ember {

std::string unscrambleSourceString(const char* storedBytes, std::size_t length) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(storedBytes[i] ^ detail::scrambleKeyAt(i));
    }
    return text;
}

}  // namespace ember
