#include "webinstaller/ComApartment.h"

#include <objbase.h>

#include <atomic>

namespace {

std::atomic<ComApartment*> owner{nullptr};

}  // namespace

ComApartment::ComApartment() : ownerThread(GetCurrentThreadId()) { owner.store(this); }

ComApartment::~ComApartment() {
    owner.store(nullptr);
    if (started) {
        CoUninitialize();
    }
}

void ComApartment::ensureStarted() {
    ComApartment* apartment = owner.load();
    if (apartment == nullptr || apartment->started || GetCurrentThreadId() != apartment->ownerThread) {
        return;
    }
    // S_FALSE (already started on this thread) is balanced by the same one uninitialisation.
    apartment->started = SUCCEEDED(CoInitialize(nullptr));
}
