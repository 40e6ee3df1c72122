#pragma once

// A capturing sink that holds the logging thread on the first record until released, so that
// tests can pile records up behind a stuck writer.

#include "tests/AsyncQueue/Event.h"
#include "tests/support/CapturingLogger.h"

#include <atomic>
#include <chrono>
#include <string>

namespace testing_support {

class HoldingSink : public CapturingLogger {
public:
    void log(const std::string& line, const ember::LogComponents& record) override {
        if (!held_.exchange(true)) {
            entered.set();
            release.wait(std::chrono::minutes(2));
        }
        CapturingLogger::log(line, record);
    }
    Event entered;
    Event release;

private:
    std::atomic<bool> held_{false};
};

}  // namespace testing_support
