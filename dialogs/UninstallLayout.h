#pragma once

// Where the parts of the progress dialog go at one DPI: fixed geometry given at 96 DPI,
// scaled once whenever the dialog is laid out.

#include "webinstaller/FontSizes.h"

#include <windows.h>

struct UninstallLayout {
    // A label's place: its width is fixed, its height follows its text.
    struct LabelPlacement {
        int left;
        int top;
        int right;
        int width() const { return right - left; }
    };

    static UninstallLayout at(int dpi);

    // Where the illustration goes when texts whose top is `textsTop` need the room below it:
    // it keeps its top and its centre and ends a gap above them, or is left out when that
    // leaves it smaller than its smallest size.
    RECT artworkAbove(int textsTop) const;

    POINT titleOrigin;
    RECT dialogRect;
    FontSizes fontSizes;
    LabelPlacement status;
    LabelPlacement percent;
    RECT progress;
    int barCorner;
    RECT focusMark;  // around the bar, a gap away from it
    int focusMarkWidth;
    RECT image;
    int smallestArtwork;
    int artworkGap;
    // The status and the details of an incomplete run end this far down; they move up from
    // the status line's place when they need more room.
    int incompleteTextsBottom;
    int detailsGap;
    SIZE doneButtonSize;
    SIZE twoButtonSize;
    int buttonMargin;
    int buttonGap;
};
