/*
 * Keeps a list of controls with their places at 120 dpi and sets them all for a given dpi. The
 * stored numbers are never changed, so Apply can run again for another dpi without adding up
 * rounding errors.
 */
#include "win32/Layout.h"

#include "win32/Handles.h"
#include "win32/Scale.h"
#include "win32/WindowClass.h"

namespace tavrin::win32 {

void Layout::Add(HWND control, Box design) {
    m_items.push_back({control, design, false, {}, false});
}

void Layout::Add(HWND control, Box design, FontStyle font) {
    m_items.push_back({control, design, true, font, false});
}

void Layout::AddFitted(HWND control, Box design, FontStyle font) {
    m_items.push_back({control, design, true, font, true});
}

// A design width of 100 becomes 80 at 96 dpi. Fitted controls are measured by their text of the
// moment, so Apply must run again after such a text changes, as HelpForm::SetAbout does.
void Layout::Apply(UINT dpi) const {
    for (const Item& item : m_items) {
        int width = Px(item.design.width, dpi);
        int height = Px(item.design.height, dpi);
        if (item.hasFont) {
            const HFONT font = Font(item.font, dpi);
            // FALSE asks for no redraw yet; the control is marked below, once it has its new size
            // too.
            SendMessageW(item.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            if (item.fitText) {
                const std::wstring text = WindowText(item.control);
                const WindowDc dc(item.control);
                const Selection selected(dc.Get(), font);
                SIZE size{};
                GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
                TEXTMETRICW metrics{};
                GetTextMetricsW(dc.Get(), &metrics);
                width = size.cx + 1;
                height = metrics.tmHeight;
            }
        }
        SetWindowPos(item.control, nullptr, Px(item.design.left, dpi), Px(item.design.top, dpi), width,
                     height, SWP_NOZORDER | SWP_NOACTIVATE);
        // A control not on the screen is drawn whole when it shows; marking it costs a server round trip.
        if (IsWindowVisible(item.control))
            InvalidateRect(item.control, nullptr, TRUE);
    }
}

} // namespace tavrin::win32
