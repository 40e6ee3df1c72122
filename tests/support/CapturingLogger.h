#pragma once

// A log sink for tests: keeps every line it receives, optionally only those that contain a
// marker, so tests sharing the process-wide logger do not see each other's records.

#include "logging/ILogger.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class CapturingLogger : public ember::ILogger {
public:
    CapturingLogger() = default;
    explicit CapturingLogger(std::string marker) : marker_(std::move(marker)) {}

    void log(const std::string& line, const ember::LogComponents& record) override {
        if (!marker_.empty() && line.find(marker_) == std::string::npos) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        records_.push_back(record);
    }

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

    std::vector<ember::LogComponents> records() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return records_;
    }

    // True when some captured line contains `text`.
    bool contains(const std::string& text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& line : lines_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
        records_.clear();
    }

private:
    std::string marker_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<ember::LogComponents> records_;
};

}  // namespace testing_support
