#include "logging/Assertion.h"

namespace ember {

namespace {

AssertionTextHandler& textHandler() {
    static AssertionTextHandler handler;
    return handler;
}

AssertionDetailHandler& detailHandler() {
    static AssertionDetailHandler handler;
    return handler;
}

}  // namespace

void setAssertionTextHandler(AssertionTextHandler handler) { textHandler() = std::move(handler); }

void setAssertionDetailHandler(AssertionDetailHandler handler) { detailHandler() = std::move(handler); }

void reportAssertion(const std::string& sourceFile, int sourceLine, const std::string& functionName,
                     const std::string& expression, const std::string& message) {
    std::string text = "Assertion failed: " + expression;
    if (!message.empty()) {
        text += " with message: " + message;
    }
    if (textHandler()) {
        textHandler()(text, sourceLine, sourceFile, functionName);
    }
    if (detailHandler()) {
        detailHandler()(sourceFile, sourceLine, functionName, expression, message);
    }
}

}  // namespace ember
