#include "AsyncQueue/TaskFunction.h"

#include "logging/Assertion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct ReportedAssertion {
    std::string text;
    std::string expression;
    std::string message;
};

// Collects assertion reports for the length of one test.
class AssertionCapture {
public:
    AssertionCapture() {
        ember::setAssertionTextHandler(
            [this](const std::string& text, int, const std::string&, const std::string&) { report.text = text; });
        ember::setAssertionDetailHandler([this](const std::string&, int, const std::string&,
                                                const std::string& expression, const std::string& message) {
            report.expression = expression;
            report.message = message;
            ++count;
        });
    }
    ~AssertionCapture() {
        ember::setAssertionTextHandler(nullptr);
        ember::setAssertionDetailHandler(nullptr);
    }
    ReportedAssertion report;
    int count = 0;
};

TEST(TaskFunctionTest, RunsAMoveOnlyCallable) {
    auto value = std::make_unique<int>(7);
    int seen = 0;
    TaskFunction task = [value = std::move(value), &seen] { seen = *value; };
    task(ember::makeCallSite("file", 1, "function"));
    EXPECT_EQ(seen, 7);
}

TEST(TaskFunctionTest, MovedFromAndDefaultTasksAreEmpty) {
    TaskFunction task = [] {};
    TaskFunction moved = std::move(task);
    EXPECT_TRUE(static_cast<bool>(moved));
    EXPECT_FALSE(static_cast<bool>(task));  // NOLINT: checking the moved-from state on purpose
    EXPECT_FALSE(static_cast<bool>(TaskFunction()));
}

TEST(TaskFunctionTest, CallingAnEmptyTaskReportsTheCallerThenThrows) {
    AssertionCapture capture;
    TaskFunction empty;
    EXPECT_THROW(empty(ember::makeCallSite("src/Caller.cpp", 42, "Caller::run")), std::bad_function_call);
    EXPECT_EQ(capture.count, 1);
    EXPECT_EQ(capture.report.expression, "mTask");
    const std::string message =
        "TaskFunction called when empty, it's either been moved or default initialized. Called from File: "
        "src/Caller.cpp Line: 42";
    EXPECT_EQ(capture.report.message, message);
    EXPECT_EQ(capture.report.text, "Assertion failed: mTask with message: " + message);
}

TEST(AssertionReportTest, WithoutMessageTheTextIsTheExpressionAlone) {
    AssertionCapture capture;
    ember::reportAssertion("file", 3, "function", "ready", "");
    EXPECT_EQ(capture.report.text, "Assertion failed: ready");
    EXPECT_EQ(capture.count, 1);
}

TEST(AssertionReportTest, WithoutHandlersNothingHappens) {
    ember::reportAssertion("file", 3, "function", "ready", "message");
    SUCCEED();
}

}  // namespace
