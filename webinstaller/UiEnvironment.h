#pragma once

// What must hold while any window of the program exists: the DPI awareness, a running GDI+,
// the program's font families and the loaded string table. One instance lives on the run
// flow's stack.

#include <windows.h>

#include <memory>

class UiFontFamilies;

class UiEnvironment {
public:
    UiEnvironment();
    ~UiEnvironment();

    UiEnvironment(const UiEnvironment&) = delete;
    UiEnvironment& operator=(const UiEnvironment&) = delete;

private:
    ULONG_PTR gdiplusToken = 0;
    std::unique_ptr<UiFontFamilies> fontFamilies;
};
