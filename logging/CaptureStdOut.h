#pragma once

#include <cstdint>

namespace ember {

struct CaptureStdOut {
    // Standard output is never captured; only None announces itself.
    enum class StdOutConfig : std::int32_t {
        Default = 0,
        Keep = 1,
        None = 2,
    };
};

}  // namespace ember
