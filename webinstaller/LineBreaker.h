#pragma once

// Breaks a label's text into lines of a fixed width. A word is a run of letters together with
// the one non-letter that ends it; words are never split, so a word wider than the line stands
// alone on its own line (after the empty lines emitted while it grew).
//
// Widths are taken to grow with the text. Measuring costs far more than anything else here (a
// right-to-left line is shaped each time), so a word that fits whole is measured once, and only
// a word that overflows is searched for the letter where it did.

#include <functional>
#include <string>
#include <vector>

using TextWidthMeasure = std::function<float(const std::wstring& text)>;

std::vector<std::wstring> breakLines(const std::wstring& text, int width, const TextWidthMeasure& measureWidth);
