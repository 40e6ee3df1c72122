#pragma once

// A window's message map: a constant table with one line per message, each naming the member
// function that handles it.
//
//     windowing::MessageMap<Button> Button::messageMap() {
//         static constexpr windowing::MessageEntry<Button> entries[] = {
//             {WM_CREATE, &Button::onCreate},
//             {WM_PAINT, &Button::onPaint},
//         };
//         return windowing::MessageMap<Button>(entries);
//     }
//
// A handler receives `handled` set to true; it clears it to let the default processing run
// as if the message were not in the map.
//
// A behaviour that several windows share (a mixin base with its own map) is chained with one
// argument; it sees the messages that the window's own map leaves:
//
//         return windowing::MessageMap<Button>(entries, &windowing::chained<PressableControl<Button>, Button>);

#include <windows.h>

#include <cstddef>

namespace windowing {

template <typename Derived>
using MessageHandler = LRESULT (Derived::*)(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

template <typename Derived>
struct MessageEntry {
    UINT message;
    MessageHandler<Derived> handler;
};

template <typename Derived>
using ChainedDispatch = bool (*)(Derived& object, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

template <typename Derived>
class MessageMap {
public:
    template <std::size_t Count>
    constexpr explicit MessageMap(const MessageEntry<Derived> (&entries)[Count],
                                  ChainedDispatch<Derived> chainedMap = nullptr)
        : entries_(entries), count_(Count), chained_(chainedMap) {}

    // Runs the handler of `message`, else the chained map's. False when neither has one or
    // the handlers declined.
    bool dispatch(Derived& object, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) const {
        for (std::size_t i = 0; i < count_; ++i) {
            if (entries_[i].message == message) {
                bool handled = true;
                const LRESULT handlerResult = (object.*entries_[i].handler)(message, wParam, lParam, handled);
                if (handled) {
                    result = handlerResult;
                    return true;
                }
                break;
            }
        }
        return chained_ != nullptr && chained_(object, message, wParam, lParam, result);
    }

private:
    const MessageEntry<Derived>* entries_;
    std::size_t count_;
    ChainedDispatch<Derived> chained_;
};

// The map of the mixin base `Mixin` of `Derived`, run on the mixin's part of the object.
template <typename Mixin, typename Derived>
bool chained(Derived& object, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return Mixin::mixinMessageMap().dispatch(static_cast<Mixin&>(object), message, wParam, lParam, result);
}

}  // namespace windowing
