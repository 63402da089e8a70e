/*
 * Implements the container windows and paints their grounds. Each panel owns a heap PanelData,
 * reached through its user data, which is attached after creation and deleted with the window.
 * Erasing a panel and drawing a see-through control both end in PaintPanelGround, so the two match
 * pixel for pixel. Messages from child controls are passed up to the top-level window.
 */
#include "win32/Panel.h"

#include "win32/Handles.h"
#include "win32/Picture.h"
#include "win32/WindowClass.h"

namespace tavrin::win32 {

namespace {

constexpr const wchar_t* kPanelClass = L"TavrinPanel";

struct PanelData {
    PanelStyle style;
    Bitmap picture; // the style's picture at the panel's size
    SIZE pictureSize{};
};

// Null while CreateWindowExW is still running and again after WM_NCDESTROY, so callers test it.
PanelData* Panel(HWND window) {
    return reinterpret_cast<PanelData*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PanelData* data = Panel(window);
    switch (message) {
    case WM_NCDESTROY:
        if (data) {
            delete data;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        }
        break;
    case WM_ERASEBKGND: {
        RECT area;
        GetClientRect(window, &area);
        PaintPanelGround(window, reinterpret_cast<HDC>(wParam), area);
        return 1;
    }
    case WM_SIZE:
        // The bevel and the stretched picture depend on the whole size, so a resize repaints
        // everything and not just the uncovered strip.
        InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_DRAWITEM:
        // Controls that DrawOwnControl does not handle go on to the top-level window like the
        // other messages.
        if (DrawOwnControl(lParam))
            return TRUE;
        [[fallthrough]];
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_MEASUREITEM:
        // The top-level window answers for every control on its panels.
        return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Checked before the user data is read as PanelData, since windows of other classes may keep
// something else there.
bool IsPanel(HWND window) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return lstrcmpW(name, kPanelClass) == 0;
}

} // namespace

HWND CreatePanel(HWND parent, const PanelStyle& style, bool visible) {
    RegisterWindowClass(kPanelClass, PanelProc);
    const HWND panel =
        CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"",
                        WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0), 0, 0, 0, 0,
                        parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PanelData{style, {}, {}}));
    return panel;
}

void PaintParentGround(HWND control, HDC dc, const RECT& area) {
    const HWND parent = GetParent(control);
    POINT origin{0, 0};
    MapWindowPoints(control, parent, &origin, 1);
    const SavedDc saved(dc);
    // Shifts the drawing so that the parent's coordinates fit the control's DC. For a control at
    // (10, 20) in its parent the origin becomes (-10, -20), and the parent's point (10, 20) lands
    // on the control's (0, 0).
    SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
    RECT under = area;
    OffsetRect(&under, origin.x, origin.y);
    PaintPanelGround(parent, dc, under);
}

void PaintPanelGround(HWND panel, HDC dc, const RECT& area) {
    PanelData* data = IsPanel(panel) ? Panel(panel) : nullptr;
    if (!data) {
        auto* brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(panel, GCLP_HBRBACKGROUND));
        // A window class may hold a system colour number plus one in place of a brush handle, so
        // small values are turned back into the colour's index: 16 means index 15.
        if (reinterpret_cast<UINT_PTR>(brush) <= COLOR_MENUBAR + 1)
            brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<UINT_PTR>(brush)) - 1);
        FillRect(dc, &area, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    const PanelStyle& style = data->style;
    RECT client;
    GetClientRect(panel, &client);
    const HBRUSH ground = style.sysColour >= 0 ? GetSysColorBrush(style.sysColour) : SolidBrush(style.ground);
    FillRect(dc, &area, ground);
    RECT inside = client;
    if (style.raisedBevel) {
        DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
        // The bevel is one pixel wide, so the picture starts inside it.
        InflateRect(&inside, -1, -1);
    }
    if (style.picture && !HighContrast()) {
        const SIZE wanted{inside.right - inside.left, inside.bottom - inside.top};
        // The scaled picture is kept between paints and made again only when the room inside the
        // bevel changes, as decoding and resampling are too slow for each erase.
        if (!data->picture || data->pictureSize.cx != wanted.cx || data->pictureSize.cy != wanted.cy) {
            data->picture = LoadPicture(style.picture, wanted.cx, wanted.cy);
            data->pictureSize = wanted;
        }
        if (data->picture) {
            const SavedDc saved(dc);
            // The picture is drawn whole at its place, and the clip keeps it within `area`, so a
            // control's piece lines up with the panel around it.
            IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
            DrawPicture(dc, data->picture.Get(), {inside.left, inside.top});
        }
    }
}

} // namespace tavrin::win32
