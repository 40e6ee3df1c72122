#include "logging/RecordStore.h"

namespace ember {

std::size_t PendingEntry::heldBytes() const {
    return sizeof(PendingEntry) + inputHint.capacity() + sourceFile.capacity() + functionName.capacity() +
           messageText.capacity() + logTag.capacity();
}

void RecordChain::appendBlock(std::unique_ptr<RecordBlock> block) {
    RecordBlock* added = block.get();
    if (tail_ == nullptr) {
        head_ = std::move(block);
    } else {
        tail_->next = std::move(block);
    }
    tail_ = added;
}

std::unique_ptr<RecordBlock> RecordChain::take() {
    tail_ = nullptr;
    return std::move(head_);
}

}  // namespace ember
