#pragma once

// Assertion reports: handed to the handlers that the process may set; nothing is logged or
// thrown, so the caller always goes on with its next statement.

#include "logging/SourceScrambling.h"

#include <functional>
#include <string>

namespace ember {

// (text, line, file, function)
using AssertionTextHandler = std::function<void(const std::string&, int, const std::string&, const std::string&)>;
// (file, line, function, expression, message)
using AssertionDetailHandler = std::function<void(const std::string&, int, const std::string&, const std::string&,
                                                  const std::string&)>;

// Both start empty. Set them before the first report, not while other threads report.
void setAssertionTextHandler(AssertionTextHandler handler);
void setAssertionDetailHandler(AssertionDetailHandler handler);

void reportAssertion(const std::string& sourceFile, int sourceLine, const std::string& functionName,
                     const std::string& expression, const std::string& message);

}  // namespace ember

// Reports with the call site's scrambled file and function, like a log statement.
#define EMBER_REPORT_ASSERTION(expressionText, messageText)                                                 \
    do {                                                                                                    \
        EMBER_SCRAMBLED_FUNCTION(emberScrambledFunction);                                                   \
        EMBER_SCRAMBLED_FILE(emberScrambledFile);                                                           \
        ::ember::reportAssertion(                                                                           \
            ::ember::unscrambleSourceString(emberScrambledFile.bytes, emberScrambledFile.length), __LINE__,  \
            ::ember::unscrambleSourceString(emberScrambledFunction.bytes, emberScrambledFunction.length),   \
            (expressionText), (messageText));                                                               \
    } while (false)
