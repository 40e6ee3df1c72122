#pragma once

// COM on the program's UI thread, started when something first needs it (the screen-reader
// annotations, after the first paint) instead of at the start: loading it before the first
// window would only hold the window back. The owner lives on that thread for the whole run and
// ends COM there if it was started.

#include <windows.h>

class ComApartment {
public:
    ComApartment();
    ~ComApartment();

    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // Starts COM on the calling thread when it is the owner's and COM is not started yet. Without
    // an owner (a test that starts COM itself) nothing happens.
    static void ensureStarted();

private:
    DWORD ownerThread;
    bool started = false;
};
