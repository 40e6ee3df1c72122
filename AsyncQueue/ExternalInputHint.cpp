#include "AsyncQueue/ExternalInputHint.h"

#include <windows.h>

namespace ember {

namespace {

using external_input::hint;

// The hint lives in a fiber-local slot whose callback frees it when the thread ends. A
// thread_local with a destructor is not safe here: mingw's emulated TLS may release its storage
// before such destructors run.
void WINAPI freeThreadHint(void* value) { std::unique_ptr<hint> owned(static_cast<hint*>(value)); }

DWORD hintSlot() {
    static const DWORD slot = FlsAlloc(freeThreadHint);
    return slot;
}

const hint* currentHint() {
    const DWORD slot = hintSlot();
    return slot == FLS_OUT_OF_INDEXES ? nullptr : static_cast<const hint*>(FlsGetValue(slot));
}

void storeHint(const hint& value) {
    const DWORD slot = hintSlot();
    if (slot == FLS_OUT_OF_INDEXES) {
        return;
    }
    if (auto* existing = static_cast<hint*>(FlsGetValue(slot))) {
        *existing = value;
        return;
    }
    auto owned = std::make_unique<hint>(value);
    if (FlsSetValue(slot, owned.get())) {
        owned.release();
    }
}

}  // namespace

std::string getExternalInputHintText() {
    const hint* current = currentHint();
    return current == nullptr || current->source.empty() ? std::string() : current->detail;
}

std::shared_ptr<hint> copyCurrentExternalInputHint() {
    const hint* current = currentHint();
    if (current == nullptr || current->source.empty()) {
        return nullptr;
    }
    return std::make_shared<hint>(*current);
}

void setExternalInputHint(const hint& value) { storeHint(value); }

void clearExternalInputHint() {
    if (currentHint() != nullptr) {
        storeHint(hint{});
    }
}

}  // namespace ember
