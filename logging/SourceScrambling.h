#pragma once

// Call-site strings (source file paths and function names) are kept in the image only in a
// scrambled form, built at compile time, and turned back into text when a record is written.

#include <cstddef>
#include <string>

namespace ember {

namespace detail {

constexpr char scrambleKeyAt(std::size_t index) {
    return static_cast<char>(0xA5u ^ ((index * 131u + 17u) & 0xFFu));
}

constexpr std::size_t textLength(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

// GCC's pretty function name carries the return type and parameters; the log wants the
// qualified name alone, as in "Example::run".
constexpr std::size_t qualifiedNameEnd(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '(') {
            return i;
        }
    }
    return length;
}

constexpr std::size_t qualifiedNameBegin(const char* text, std::size_t end) {
    std::size_t begin = 0;
    int templateDepth = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '<') {
            ++templateDepth;
        } else if (text[i] == '>') {
            --templateDepth;
        } else if (text[i] == ' ' && templateDepth == 0) {
            begin = i + 1;
        }
    }
    return begin;
}

template <std::size_t Capacity>
struct ScrambledText {
    char bytes[Capacity]{};
    std::size_t length = 0;

    constexpr ScrambledText(const char* text, bool isFunctionSignature) {
        const std::size_t fullLength = textLength(text);
        std::size_t begin = 0;
        std::size_t end = fullLength;
        if (isFunctionSignature) {
            end = qualifiedNameEnd(text, fullLength);
            begin = qualifiedNameBegin(text, end);
        }
        for (std::size_t i = begin; i < end; ++i) {
            bytes[length] = static_cast<char>(text[i] ^ scrambleKeyAt(length));
            ++length;
        }
    }
};

}  // namespace detail

// The plain call-site string of `length` characters.
std::string unscrambleSourceString(const char* storedBytes, std::size_t length);

}  // namespace ember

// Declares a function-local constant holding the scrambled text; the plain literal is only
// read at compile time and never reaches the image.
#define EMBER_SCRAMBLED_FILE(variable) \
    static constexpr ::ember::detail::ScrambledText<sizeof(__FILE__)> variable(__FILE__, false)
#define EMBER_SCRAMBLED_FUNCTION(variable) \
    static constexpr ::ember::detail::ScrambledText<sizeof(__PRETTY_FUNCTION__)> variable(__PRETTY_FUNCTION__, true)
