/*
 * Reads the string table from the source tree and from the built executable, and captures Error
 * log records and assertion reports for the tests to check. Each capture is a function-local
 * static, set up by the first take call and kept for the rest of the process. Reports arrive
 * through the engine's logger and its assertion handler; a take call hands over what has gathered
 * and empties the store, so the next call starts from nothing.
 */
#include "tests/localization/LocalizationTestSupport.h"

#include "common/ScopedHandles.h"
#include "localization/ResourceText.h"
#include "logging/Assertion.h"
#include "logging/RootLogger.h"
#include "resources/ResourceIds.h"
#include "tests/support/CapturingLogger.h"
#include "tests/support/TestPaths.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

namespace localization_test {

namespace {

constexpr std::chrono::seconds drainTimeout{10};

std::shared_ptr<testing_support::CapturingLogger> logSink() {
    // The static initialiser runs once even when threads race to it, so only one sink is
    // registered.
    static const std::shared_ptr<testing_support::CapturingLogger> sink = [] {
        auto created = std::make_shared<testing_support::CapturingLogger>();
        ember::addLogger(created, "");
        // Records are dropped until the registration has run on the logging thread.
        ember::drainLogQueue(drainTimeout);
        return created;
    }();
    return sink;
}

struct AssertionCapture {
    std::mutex mutex;
    std::vector<std::string> expressions;
};

AssertionCapture& assertionCapture() {
    static AssertionCapture capture;
    static std::once_flag handlerSet;
    std::call_once(handlerSet, [] {
        ember::setAssertionDetailHandler([](const std::string&, int, const std::string&,
                                            const std::string& expression, const std::string&) {
            // The append takes the same mutex as takeReportedAssertions, so a report from another
            // thread cannot collide with the hand-over.
            std::lock_guard<std::mutex> lock(assertionCapture().mutex);
            assertionCapture().expressions.push_back(expression);
        });
    });
    return capture;
}

}  // namespace

std::string readFileBytes(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string sourceTableText() { return readFileBytes(testing_support::sourcePath(L"resources/localization.json")); }

std::string builtProgramTableText() {
    // Maps the executable as data, so its resources can be read without running any of its code.
    common::UniqueModule program(LoadLibraryExW(testing_support::builtExePath().c_str(), nullptr,
                                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!program) {
        return std::string();
    }
    return readResourceBytes(program.get(), IDR_LOCALIZATION_TABLE, RT_HTML).value_or(std::string());
}

std::vector<std::string> takeLoggedErrors() {
    // Records still queued must reach the sink first, or errors just logged would be missed.
    ember::drainLogQueue(drainTimeout);
    std::vector<std::string> messages;
    for (const ember::LogComponents& record : logSink()->records()) {
        if (record.levelName == "Error") {
            messages.push_back(record.messageText);
        }
    }
    logSink()->clear();
    return messages;
}

std::vector<std::string> takeReportedAssertions() {
    AssertionCapture& capture = assertionCapture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    return std::exchange(capture.expressions, {});
}

}  // namespace localization_test
