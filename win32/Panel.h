#pragma once

#include "win32/Colours.h"

#include <windows.h>

// The containers of the face: toolbar, settings panel, pages.
namespace tavrin::win32 {

// A container: toolbar, settings panel, page, the hidden holder of the pairs. Its ground is a
// colour or a picture stretched over it; it hands its children's commands, notifications and
// colour questions to its top-level window.
struct PanelStyle {
    int sysColour = COLOR_BTNFACE; // -1: `ground`
    COLORREF ground = colour::kWhite;
    int picture = 0; // a resource stretched inside the bevel
    bool raisedBevel = false;
};
HWND CreatePanel(HWND parent, const PanelStyle& style, bool visible);
// The panel's ground at `point` of its client area, for labels that stand on it.
void PaintPanelGround(HWND panel, HDC dc, const RECT& area);
// The ground of a control's parent under `area` of the control (in the control's coordinates), for a
// control drawn as if it had no ground of its own.
void PaintParentGround(HWND control, HDC dc, const RECT& area);

} // namespace tavrin::win32
