#pragma once

// The keys whose press a window received and whose release has not come yet. Windows also
// delivers a release without its press: when the person switches away and back with Alt+Tab,
// letting go of Alt before Tab, the focused window gets Tab's release alone. Such a release
// must not act where it lands.

#include <windows.h>

#include <bitset>

class HeldKeys {
public:
    void pressed(WPARAM key) {
        if (key < keys.size()) {
            keys.set(key);
        }
    }

    // True when this window received the key's press; the key is then no longer held.
    bool released(WPARAM key) {
        if (key >= keys.size() || !keys.test(key)) {
            return false;
        }
        keys.reset(key);
        return true;
    }

    // Presses made while the window had the focus mean nothing once it has lost it.
    void forget() { keys.reset(); }

private:
    std::bitset<256> keys;
};
