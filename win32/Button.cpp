/*
 * Makes owner-drawn buttons and gives them hover, press and focus behaviour. CreateButton hangs a
 * ButtonData on the window as a property and subclasses it; ButtonProc keeps that state current,
 * and the container's WM_DRAWITEM brings DrawButton in to paint from it. Push kinds leave the
 * press to the system's button, while flat and graphic ones have it followed by ButtonProc, which
 * sends the parent BN_CLICKED itself. The data is freed at WM_NCDESTROY.
 */
#include "win32/Button.h"

#include "win32/Handles.h"
#include "win32/Panel.h"
#include "win32/Picture.h"
#include "win32/Scale.h"
#include "win32/WindowClass.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>

namespace tavrin::win32 {

namespace {

constexpr const wchar_t* kButtonProp = L"TavrinButton";

struct ButtonData {
    ButtonKind kind = ButtonKind::Push;
    int pictureId = 0;
    Bitmap picture;
    // The side `picture` was loaded for; 0 before the first drawing, which makes DrawButton load
    // it.
    int pictureSide = 0;
    bool hot = false;
    bool capturing = false;
};

// The visual style's data for a class of control, while it is drawn.
class Theme final {
public:
    // Null when visual styles are off, so callers test Get() before drawing.
    Theme(HWND window, const wchar_t* classes) : m_theme(OpenThemeData(window, classes)) {}
    ~Theme() {
        if (m_theme)
            CloseThemeData(m_theme);
    }
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;
    HTHEME Get() const { return m_theme; }

private:
    HTHEME m_theme;
};

ButtonData* Button(HWND window) {
    return static_cast<ButtonData*>(GetPropW(window, kButtonProp));
}

bool Inside(HWND window, LPARAM lParam) {
    RECT area;
    GetClientRect(window, &area);
    // Signed, because a captured mouse may be left of or above the button: a low word of 0xFFFB is
    // -5, not 65531.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return PtInRect(&area, point) != FALSE;
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    ButtonData* data = Button(window);
    if (!data)
        return DefSubclassProc(window, message, wParam, lParam);
    const bool keepsFocus = data->kind == ButtonKind::Flat || data->kind == ButtonKind::Graphic;
    switch (message) {
    case WM_NCDESTROY:
        RemovePropW(window, kButtonProp);
        delete data;
        RemoveWindowSubclass(window, ButtonProc, 0);
        return DefSubclassProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        if (!data->hot) {
            data->hot = true;
            // The system reports one leave per request, so each new entry asks again.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            InvalidateRect(window, nullptr, FALSE);
        }
        if (keepsFocus) {
            // While the button is held, it looks pressed only with the pointer over it, which
            // previews whether releasing will click.
            if (data->capturing)
                SendMessageW(window, BM_SETSTATE, Inside(window, lParam), 0);
            return 0;
        }
        break;
    case WM_MOUSELEAVE:
        data->hot = false;
        InvalidateRect(window, nullptr, FALSE);
        break;
    default:
        break;
    }
    if (!keepsFocus)
        return DefSubclassProc(window, message, wParam, lParam);
    // A button that never takes the focus: the press is followed here, so the button's own
    // handling (which would focus it) never sees the mouse.
    switch (message) {
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must count as a press too.
    case WM_LBUTTONDBLCLK:
        data->capturing = true;
        SetCapture(window);
        SendMessageW(window, BM_SETSTATE, TRUE, 0);
        return 0;
    case WM_LBUTTONUP:
        if (data->capturing) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that case
            // would otherwise take this for a lost press.
            data->capturing = false;
            ReleaseCapture();
            SendMessageW(window, BM_SETSTATE, FALSE, 0);
            if (Inside(window, lParam) && IsWindowEnabled(window)) {
                // Nothing may use `data` after this: the parent's handler can destroy the button,
                // which frees it.
                SendMessageW(GetParent(window), WM_COMMAND,
                             MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), BN_CLICKED),
                             reinterpret_cast<LPARAM>(window));
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Something else took the capture: the press is dropped without a click.
        if (data->capturing) {
            data->capturing = false;
            SendMessageW(window, BM_SETSTATE, FALSE, 0);
        }
        return 0;
    case WM_SETFOCUS:
        // Should anything give it the focus, it goes back where it came from.
        if (wParam)
            SetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    default:
        return DefSubclassProc(window, message, wParam, lParam);
    }
}

} // namespace

HWND CreateButton(HWND parent, int id, const std::wstring& text, ButtonKind kind, int picture) {
    // PushSkipTab still takes the focus on a click but is passed over by Tab.
    const DWORD tab = kind == ButtonKind::Push ? WS_TABSTOP : 0;
    const HWND button = CreateWindowExW(
        0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | tab, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // The values follow ButtonData's field order; ButtonProc frees the object.
    SetPropW(button, kButtonProp, new ButtonData{kind, picture, {}, 0, false, false});
    SetWindowSubclass(button, ButtonProc, 0, 0);
    return button;
}

void DrawButton(const DRAWITEMSTRUCT& item) {
    ButtonData* data = Button(item.hwndItem);
    if (!data)
        return;
    const HDC dc = item.hDC;
    RECT area = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool flat = data->kind == ButtonKind::Flat || data->kind == ButtonKind::Graphic;

    // The ground: the parent's under a flat button, the system's push button otherwise.
    PaintParentGround(item.hwndItem, dc, area);
    if (flat) {
        if (pressed)
            DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT);
        else if (data->hot)
            DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
    } else if (const Theme theme(item.hwndItem, L"BUTTON"); theme.Get()) {
        // Disabled wins over pressed, and pressed over hot.
        const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : data->hot ? PBS_HOT : PBS_NORMAL;
        DrawThemeBackground(theme.Get(), dc, BP_PUSHBUTTON, state, &area, nullptr);
    } else {
        DrawFrameControl(dc, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    }

    const UINT dpi = WindowDpi(item.hwndItem);
    RECT content = area;
    InflateRect(&content, -Px(4, dpi), -Px(3, dpi));
    if (pressed)
        OffsetRect(&content, 1, 1);
    const std::wstring text = data->kind == ButtonKind::Graphic ? std::wstring() : WindowText(item.hwndItem);
    if (data->pictureId) {
        // As tall as the content allows, up to a scaled 24 and at least 1: with that limit at 24,
        // a content height of 18 gives 18, and one of 26 gives 24, placed 1 pixel down.
        const int side = std::max(1, std::min(static_cast<int>(content.bottom - content.top), Px(24, dpi)));
        // Reloaded only when the side changes, as after a resize or a move to another DPI.
        if (side != data->pictureSide) {
            data->picture = LoadPicture(data->pictureId, side, side);
            data->pictureSide = side;
        }
        const int top = content.top + (content.bottom - content.top - side) / 2;
        const int left =
            text.empty() ? content.left + (content.right - content.left - side) / 2 : content.left;
        DrawPicture(dc, data->picture.Get(), {left, top});
        // The caption is centred in what the picture leaves, not in the whole button.
        if (!text.empty())
            content.left += side + Px(2, dpi);
    }
    if (!text.empty()) {
        auto* const font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
        const Selection selected(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &content,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = area;
        InflateRect(&focus, -Px(3, dpi), -Px(3, dpi));
        DrawFocusRect(dc, &focus);
    }
}

bool IsFaceButton(HWND window) {
    return GetPropW(window, kButtonProp) != nullptr;
}

} // namespace tavrin::win32
