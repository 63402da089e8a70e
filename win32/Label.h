#pragma once

#include "win32/Colours.h"

#include <windows.h>

#include <string>

// Labels the face draws itself, over the ground of the panel they stand on.
namespace tavrin::win32 {

// Look of a label drawn by the face: colours, alignment, wrapping, and a transparent ground that
// shows the parent's picture or colour.
struct LabelStyle {
    COLORREF text = colour::kBlack;
    bool transparent = true;
    COLORREF ground = colour::kWhite;
    UINT align = DT_LEFT; // DT_LEFT, DT_CENTER or DT_RIGHT
    bool wrap = false;
    int lineHeight = 0; // pixels at 120 dpi from one line to the next; 0: the font's own
};

// Text in `area`, one line or wrapped to its width (between any two characters where no blank is near),
// `lineStep` pixels from one line to the next (0: the font's line height).
void DrawTextLines(HDC dc, const std::wstring& text, RECT area, UINT align, bool wrap, int lineStep = 0);

// The look a described label asks for: its colours and alignment, on a ground of its own where it
// names one, else transparent.
LabelStyle StyleOf(const rules::forms::Control& label, bool wrap = false);

HWND CreateLabel(HWND parent, const std::wstring& text, const LabelStyle& style);
void SetLabelColour(HWND label, COLORREF text);
// Draws a face-drawn label.
void DrawLabel(const DRAWITEMSTRUCT& item);
// A label made by CreateLabel.
bool IsFaceLabel(HWND window);

} // namespace tavrin::win32
