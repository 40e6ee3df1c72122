#pragma once

// Shared pieces of the localization tests: the string table as a file and as built into the
// program, and what the engine logs or reports while a test runs.

#include <string>
#include <vector>

namespace localization_test {

// The whole file, or empty when it cannot be read.
std::string readFileBytes(const std::wstring& path);

// resources/localization.json of the source tree.
std::string sourceTableText();

// RT_HTML 103 of the built program, or empty when it cannot be read.
std::string builtProgramTableText();

// Messages of the Error records logged since the previous call. The first call starts the
// capture, so fixtures call both take functions before the statement under test.
std::vector<std::string> takeLoggedErrors();

// Expressions of the assertion reports made since the previous call.
std::vector<std::string> takeReportedAssertions();

}  // namespace localization_test
