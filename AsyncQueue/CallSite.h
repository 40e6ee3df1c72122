#pragma once

#include "AsyncQueue/ExternalInputHint.h"

#include <cstdint>
#include <memory>

namespace ember {

// Where a task was called from, handed to the task together with the caller's hint.
struct CallSite {
    const char* file = nullptr;
    const char* function = nullptr;
    std::shared_ptr<external_input::hint> hint;
    std::int32_t line = 0;
};

CallSite makeCallSite(const char* file, int line, const char* function);

}  // namespace ember
