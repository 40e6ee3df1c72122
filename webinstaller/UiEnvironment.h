#pragma once

// What must hold while any window of the program exists: the DPI awareness, a running GDI+
// and the loaded string table. One instance lives on the run flow's stack.

#include <windows.h>

class UiEnvironment {
public:
    UiEnvironment();
    ~UiEnvironment();

    UiEnvironment(const UiEnvironment&) = delete;
    UiEnvironment& operator=(const UiEnvironment&) = delete;

private:
    ULONG_PTR gdiplusToken = 0;
};
