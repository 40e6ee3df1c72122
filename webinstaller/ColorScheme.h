#pragma once

// Colours of labels and buttons, 32-bit ARGB.

#include <cstdint>

using ArgbColor = std::uint32_t;

struct ColorScheme {
    ArgbColor labelText;
    ArgbColor buttonText;
    ArgbColor buttonFace;
    ArgbColor buttonFaceHover;
    ArgbColor buttonFacePressed;
    ArgbColor buttonBorder;

    bool operator==(const ColorScheme&) const = default;
};

// Light face with dark text: the action a dialog offers.
inline constexpr ColorScheme PrimaryColors{0xFFF9F9F9, 0xFF3F3F3F, 0xFFF9F9F9, 0xFFE7E7E7, 0xFFDADADA, 0x00000000};
// Black face with light text and a grey outline.
inline constexpr ColorScheme SecondaryColors{0xFFDADADA, 0xFFF9F9F9, 0xFF000000, 0xFF4B4B4B, 0xFF7C7C7C, 0xFF959595};

inline constexpr ArgbColor focusOutlineColor = 0xFF64B4FA;
inline constexpr ArgbColor transparentColor = 0x00FFFFFF;
inline constexpr ArgbColor dialogBackgroundColor = 0xFF000000;
