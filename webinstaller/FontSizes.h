#pragma once

// The five text sizes of the program, in pixels, already scaled for one DPI.

// COM headers define `small` as `char`; pull them in first so the name can be ours.
#include <windows.h>
#include <objbase.h>
#ifdef small
#undef small
#endif

struct FontSizes {
    int extraSmall;
    int small;
    int medium;
    int large;
    int extraLarge;
};

FontSizes makeFontSizes(int dpi);
