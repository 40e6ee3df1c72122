#pragma once

// A per-thread note of which outside input a thread is working on; log records carry it.

#include <memory>
#include <string>

namespace ember {

namespace external_input {

struct hint {
    std::string source;
    std::string detail;
};

}  // namespace external_input

// The hint's detail when the thread has a hint with a source, else empty.
std::string getExternalInputHintText();

// A copy of the calling thread's hint, or null when it has no source.
std::shared_ptr<external_input::hint> copyCurrentExternalInputHint();

void setExternalInputHint(const external_input::hint& value);
void clearExternalInputHint();

}  // namespace ember
