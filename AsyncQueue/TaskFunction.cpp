#include "AsyncQueue/TaskFunction.h"

#include "logging/Assertion.h"

#include <string>

void TaskFunction::operator()(const ember::CallSite& caller) const {
    if (!mTask) {
        EMBER_REPORT_ASSERTION("mTask",
                               std::string("TaskFunction called when empty, it's either been moved or default "
                                           "initialized. Called from File: ") +
                                   (caller.file != nullptr ? caller.file : "") +
                                   " Line: " + std::to_string(caller.line));
    }
    mTask();
}
