#pragma once

// Names of the log files. Each run keeps the previous run's files under "last_run_" names, and
// a rotated slice inserts "1" before ".txt".

#include <string>

namespace ember {

inline constexpr const char* kCurrentLogName = "current_log.txt";
inline constexpr const char* kSessionHeaderName = "current_log_header.txt";

std::string lastRunName(const std::string& name);
std::string sliceName(const std::string& name);

}  // namespace ember
