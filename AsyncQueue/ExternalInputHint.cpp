#include "AsyncQueue/ExternalInputHint.h"

namespace ember {

namespace {

external_input::hint& currentHint() {
    thread_local external_input::hint threadHint;
    return threadHint;
}

}  // namespace

std::string getExternalInputHintText() {
    const external_input::hint& current = currentHint();
    return current.source.empty() ? std::string() : current.detail;
}

std::shared_ptr<external_input::hint> copyCurrentExternalInputHint() {
    const external_input::hint& current = currentHint();
    if (current.source.empty()) {
        return nullptr;
    }
    return std::make_shared<external_input::hint>(current);
}

void setExternalInputHint(const external_input::hint& value) { currentHint() = value; }

void clearExternalInputHint() { currentHint() = external_input::hint{}; }

}  // namespace ember
