#include "logging/MessageStream.h"

#include <windows.h>

#include <memory>

namespace ember {

namespace {

// A large message's storage is not kept for the thread's later ones.
constexpr std::size_t kKeptCapacity = 4096;

struct ThreadMessageStream {
    std::ostringstream stream;
    bool inUse = false;
};

// In a fiber-local slot whose callback frees it when the thread ends: a thread_local stream
// crashed under Wine, whose emulated TLS may be gone before such destructors run.
void WINAPI freeThreadStream(void* value) { std::unique_ptr<ThreadMessageStream> owned(static_cast<ThreadMessageStream*>(value)); }

DWORD streamSlot() {
    static const DWORD slot = FlsAlloc(freeThreadStream);
    return slot;
}

ThreadMessageStream* threadStream() {
    const DWORD slot = streamSlot();
    if (slot == FLS_OUT_OF_INDEXES) {
        return nullptr;
    }
    if (auto* existing = static_cast<ThreadMessageStream*>(FlsGetValue(slot))) {
        return existing;
    }
    try {
        auto made = std::make_unique<ThreadMessageStream>();
        if (FlsSetValue(slot, made.get())) {
            return made.release();
        }
    } catch (...) {
    }
    return nullptr;
}

// Emptied with its storage kept, and left formatting as a new stream would: one statement's
// std::hex must not reach the next.
void resetFormat(std::ostringstream& stream) {
    static const std::string empty;
    if (stream.view().size() > kKeptCapacity) {
        stream.str(std::string());
    } else {
        stream.str(empty);
    }
    stream.clear();
    stream.flags(std::ios_base::skipws | std::ios_base::dec);
    stream.precision(6);
    stream.width(0);
    stream.fill(' ');
}

}  // namespace

MessageStreamLease::MessageStreamLease() {
    ThreadMessageStream* shared = threadStream();
    if (shared != nullptr && !shared->inUse) {
        shared->inUse = true;
        stream_ = &shared->stream;
        borrowedMark_ = &shared->inUse;
    } else {
        stream_ = &own_.emplace();
    }
}

MessageStreamLease::~MessageStreamLease() {
    if (borrowedMark_ != nullptr) {
        resetFormat(*stream_);
        *borrowedMark_ = false;
    }
}

}  // namespace ember
