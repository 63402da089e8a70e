#pragma once

#include "rules/Forms.h"

#include <windows.h>

// The layout's colours, and the system's where high contrast is on.
namespace tavrin::win32 {

namespace colour {
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 128, 0);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);
inline constexpr COLORREF kPurple = RGB(128, 0, 128);
inline constexpr COLORREF kTeal = RGB(0, 128, 128);
inline constexpr COLORREF kAqua = RGB(0, 255, 255);
inline constexpr COLORREF kMaroon = RGB(128, 0, 0);
} // namespace colour
// A described colour role; `fallback` where it leaves the colour to the face.
COLORREF ColourOf(rules::forms::Colour role, COLORREF fallback = colour::kBlack);
// High contrast is on: the layout's fixed colours give way to the system's.
bool HighContrast();
HBRUSH SolidBrush(COLORREF colour);

} // namespace tavrin::win32
