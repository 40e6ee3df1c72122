#pragma once

// Every line the process logs, for the flow tests: one sink for the whole test program, added
// to the process-wide logger once, so that tests of two flows do not each keep a copy of every line.

#include "logging/RootLogger.h"
#include "tests/support/CapturingLogger.h"

#include <memory>

namespace flow_testing {

inline std::shared_ptr<testing_support::CapturingLogger> flowLines() {
    static const auto sink = [] {
        auto created = std::make_shared<testing_support::CapturingLogger>();
        ember::addLogger(created, "");
        return created;
    }();
    return sink;
}

}  // namespace flow_testing
