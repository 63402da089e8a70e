/*
 * Makes labels as owner-drawn static controls and paints them. CreateLabel hangs a heap copy of
 * the style on the window as a property; SetLabelColour changes that copy, DrawLabel reads it at
 * each paint, and the subclass deletes it with the window. As an owner-drawn control the label
 * sends its parent WM_DRAWITEM, and DrawLabel turns that item into a ground and text. The text
 * goes through DrawTextLines, which asks WrapLines for the lines when there may be more than one.
 */
#include "win32/Label.h"

#include "win32/Handles.h"
#include "win32/Panel.h"
#include "win32/Scale.h"
#include "win32/WindowClass.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace tavrin::win32 {

namespace {

constexpr const wchar_t* kLabelProp = L"TavrinLabel";

UINT TextAlign(rules::forms::Align align) {
    switch (align) {
    case rules::forms::Align::Left:
        break;
    case rules::forms::Align::Centre:
        return DT_CENTER;
    case rules::forms::Align::Right:
        return DT_RIGHT;
    }
    return DT_LEFT;
}

// Breaks `text` into the lines that fit `width` in `dc`'s font: at a blank where one is near, else
// between any two characters (Chinese has no blanks between words).
std::vector<std::wstring> WrapLines(HDC dc, const std::wstring& text, int width) {
    // Empty text gives no lines, and a line break at the very end adds none: a, CR LF, CR LF, b,
    // LF gives three lines, "a", an empty one and "b".
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        std::wstring paragraph =
            text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == L'\r')
            paragraph.pop_back();
        std::size_t at = 0;
        // The body runs once even for an empty paragraph, which is how a blank line keeps its row.
        do {
            int fit = 0;
            SIZE size{};
            const std::wstring rest = paragraph.substr(at);
            GetTextExtentExPointW(dc, rest.c_str(), static_cast<int>(rest.size()), std::max(width, 1), &fit,
                                  nullptr, &size);
            // At least one character is taken even if none fits; with 0 the loop would never move
            // on.
            std::size_t take = std::max<std::size_t>(1, static_cast<std::size_t>(fit));
            if (take < rest.size()) {
                // The search includes the character just past the fit, so a blank there ends this
                // line and doesn't open the next. With "ab cd" and room for 4 characters, the
                // blank at 2 makes take 3: "ab " and then "cd".
                const std::size_t blank = rest.rfind(L' ', take);
                if (blank != std::wstring::npos && blank > 0)
                    take = blank + 1;
            }
            lines.push_back(rest.substr(0, take));
            at += take;
        } while (at < paragraph.size());
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

void DrawTextLines(HDC dc, const std::wstring& text, RECT area, UINT align, bool wrap, int lineStep) {
    if (!wrap && text.find(L'\n') == std::wstring::npos) {
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                  align | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        return;
    }
    // The metrics are those of the font selected in dc, so the caller selects it before the call.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int step = lineStep > 0 ? lineStep : metrics.tmHeight;
    // Kept whole: a line too long for the width runs on rather than wrap, unless wrapping is asked.
    const int width = wrap ? area.right - area.left : 1 << 20;
    int top = area.top;
    for (const std::wstring& line : WrapLines(dc, text, width)) {
        // The row is as high as the font even where step is smaller or larger; only the distance
        // between the tops follows step.
        RECT row{area.left, top, area.right, top + metrics.tmHeight};
        DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &row,
                  align | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        top += step;
    }
}

// lineHeight isn't filled in and stays 0, the font's own height; a caller who wants a fixed step
// sets it on the result, as HelpForm does.
LabelStyle StyleOf(const rules::forms::Control& label, bool wrap) {
    const bool ownGround = label.paper != rules::forms::Colour::Default;
    return {ColourOf(label.text), !ownGround, ColourOf(label.paper, colour::kWhite), TextAlign(label.align),
            wrap};
}

// The label starts with no size and no font of its own; a Layout gives it both.
HWND CreateLabel(HWND parent, const std::wstring& text, const LabelStyle& style) {
    const HWND label = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0,
                                       0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetPropW(label, kLabelProp, new LabelStyle(style));
    SetWindowSubclass(
        label,
        [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
            if (message == WM_NCDESTROY) {
                // WM_NCDESTROY is the last message a window gets, so nothing can read the style
                // after this.
                delete static_cast<LabelStyle*>(RemovePropW(window, kLabelProp));
            } else if (message == WM_SETTEXT) {
                // The new text is stored first, then the whole label is marked for painting, since
                // DrawLabel reads the text back from the window.
                const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                InvalidateRect(window, nullptr, TRUE);
                return result;
            } else if (message == WM_ERASEBKGND) {
                // Reports the ground as erased: DrawLabel paints it in full, and erasing it first
                // would flicker.
                return 1;
            }
            return DefSubclassProc(window, message, wParam, lParam);
        },
        0, 0);
    return label;
}

void SetLabelColour(HWND label, COLORREF text) {
    if (auto* style = static_cast<LabelStyle*>(GetPropW(label, kLabelProp)); style && style->text != text) {
        style->text = text;
        InvalidateRect(label, nullptr, TRUE);
    }
}

void DrawLabel(const DRAWITEMSTRUCT& item) {
    const auto* style = static_cast<const LabelStyle*>(GetPropW(item.hwndItem, kLabelProp));
    if (!style)
        return;
    RECT area = item.rcItem;
    const bool contrast = HighContrast();
    // High contrast overrides both the transparent ground and the label's own colours, so text and
    // ground come from the same system pair.
    if (style->transparent && !contrast) {
        PaintParentGround(item.hwndItem, item.hDC, area);
    } else {
        FillRect(item.hDC, &area, contrast ? GetSysColorBrush(COLOR_WINDOW) : SolidBrush(style->ground));
    }
    const std::wstring text = WindowText(item.hwndItem);
    auto* const font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    // The font goes back out of the device context when selected ends, after the text is drawn.
    const Selection selected(item.hDC, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, contrast ? GetSysColor(COLOR_WINDOWTEXT) : style->text);
    DrawTextLines(item.hDC, text, area, style->align, style->wrap,
                  style->lineHeight ? Px(style->lineHeight, WindowDpi(item.hwndItem)) : 0);
}

bool IsFaceLabel(HWND window) {
    return GetPropW(window, kLabelProp) != nullptr;
}

} // namespace tavrin::win32
