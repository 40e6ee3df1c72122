#pragma once

#include <cstdint>

namespace ember {

struct RootLoggerLevel {
    enum Level : std::int32_t {
        Unknown = 0,
        Trace = 1,
        Debug = 2,
        Info = 3,
        Warn = 4,
        Error = 5,
        Private = 6,
        Test = 7,
    };
};

}  // namespace ember
