#pragma once

#include "rules/Forms.h"
#include "win32/Fonts.h"

#include <windows.h>

#include <vector>

// Where each control of a window sits at 120 dpi, placed again for the window's dpi.
namespace tavrin::win32 {

// A place in the layout: left, top, width × height in pixels at 120 dpi.
using Box = rules::forms::Box;

// Where each child sits at 120 dpi, and with which font; Apply places them all for a dpi.
class Layout final {
public:
    void Add(HWND control, Box design);
    void Add(HWND control, Box design, FontStyle font);
    // A label that takes the size of its text, from its place's top left corner.
    void AddFitted(HWND control, Box design, FontStyle font);
    // A described control at its box with its font.
    void Add(HWND control, const rules::forms::Control& described) {
        Add(control, described.box, described.font);
    }
    void Apply(UINT dpi) const;

private:
    struct Item {
        HWND control;
        Box design;
        bool hasFont;
        FontStyle font;
        bool fitText;
    };
    std::vector<Item> m_items;
};

} // namespace tavrin::win32
