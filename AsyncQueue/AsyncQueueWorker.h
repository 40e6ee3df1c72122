#pragma once

#include "AsyncQueue/AsyncQueue.h"

#include <memory>

namespace asyncqueue_detail {

// Body of a queue's worker thread; it keeps its own reference to the queue's state.
void doWork(std::shared_ptr<AsyncQueue::Context> context);

}  // namespace asyncqueue_detail
