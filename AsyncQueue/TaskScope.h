#pragma once

// Names the thread after the task it runs, for the length of that task, and announces the
// outermost observable task of a thread to the task observers.

#include "AsyncQueue/ExternalInputHint.h"

#include <memory>
#include <string>

namespace ember {

class TaskScope {
public:
    TaskScope(const std::string& name, bool observable,
              std::shared_ptr<external_input::hint> hintToRestore = nullptr);
    ~TaskScope();

    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

private:
    std::string previousName;
    std::shared_ptr<external_input::hint> savedHint;
    bool observable;
};

}  // namespace ember
