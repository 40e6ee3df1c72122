#pragma once

// The stream a log statement writes its message into. Each thread keeps one and reuses it, so
// that a statement pays for the formatting only, not for making and destroying a stream. A
// statement inside another's message (a streamed value that logs) gets a stream of its own.

#include <optional>
#include <sstream>
#include <string>

namespace ember {

class MessageStreamLease {
public:
    MessageStreamLease();
    ~MessageStreamLease();
    MessageStreamLease(const MessageStreamLease&) = delete;
    MessageStreamLease& operator=(const MessageStreamLease&) = delete;

    std::ostringstream& stream() { return *stream_; }
    // A copy of the text written so far.
    std::string take() const { return std::string(stream_->view()); }

private:
    std::ostringstream* stream_ = nullptr;
    // The thread's "in use" mark, while this statement holds the thread's stream.
    bool* borrowedMark_ = nullptr;
    std::optional<std::ostringstream> own_;
};

}  // namespace ember
