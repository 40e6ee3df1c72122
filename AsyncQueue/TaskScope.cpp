#include "AsyncQueue/TaskScope.h"

#include "AsyncQueue/TaskObserver.h"
#include "AsyncQueue/ThreadDescription.h"

namespace ember {

namespace {

const TaskScope*& currentScope() {
    thread_local const TaskScope* outermostObservableScope = nullptr;
    return outermostObservableScope;
}

}  // namespace

TaskScope::TaskScope(const std::string& name, bool observable, std::shared_ptr<external_input::hint> hintToRestore)
    : previousName(getCurrentThreadDescription()), savedHint(std::move(hintToRestore)), observable(observable) {
    setCurrentThreadDescription(name);
    if (observable && currentScope() == nullptr) {
        currentScope() = this;
        if (areTaskObserversEnabled()) {
            notifyTaskStarted();
        }
    }
}

TaskScope::~TaskScope() {
    if (observable && currentScope() == this) {
        currentScope() = nullptr;
        if (areTaskObserversEnabled()) {
            notifyTaskFinished();
        }
    }
    setCurrentThreadDescription(previousName);
    if (savedHint) {
        setExternalInputHint(*savedHint);
    } else {
        clearExternalInputHint();
    }
}

}  // namespace ember
