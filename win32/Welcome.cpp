#include "win32/Welcome.h"

#include "rules/StartUpSequence.h"
#include "win32/Handles.h"
#include "win32/Resources.h"
#include "win32/Services.h"
#include "win32/Text.h"

namespace tavrin::win32 {

namespace {

constexpr int kWidth = 592;
constexpr int kHeight = 401;

// A label that takes the size of its text, at `left`, `top`.
void Label(HDC dc, const std::wstring& text, int left, int top, const FontStyle& font, COLORREF colour,
           const HBRUSH ground = nullptr) {
    const Selection selected(dc, Font(font, kDesignDpi));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    RECT area{left, top, left + size.cx, top + size.cy};
    if (ground)
        FillRect(dc, &area, ground);
    SetTextColor(dc, colour);
    DrawTextLines(dc, text, area, DT_LEFT, false);
}

} // namespace

void Welcome::Show(const std::wstring& credit) {
    m_title = kAppTitle;
    m_version = Wide(rules::kVersionLine);
    m_credit = credit;
    m_contact = Wide(rules::kContactLine);
    Create({L"TForm2", L"", WS_POPUP, WS_EX_TOOLWINDOW, kWidth, kHeight, false, nullptr, COLOR_BTNFACE});
    CentreOnScreen(Handle());
    ShowWindow(Handle(), SW_SHOWNORMAL);
    UpdateWindow(Handle());
    GdiFlush();
    // Asks for no message and runs none: Wine puts a painted window on the screen only when its
    // program next looks at its queue, and no loop runs until the main window is shown.
    MSG none;
    PeekMessageW(&none, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

void Welcome::Destroy() {
    if (Handle())
        DestroyWindow(Handle());
}

void Welcome::Paint(HDC dc) {
    if (const Bitmap picture = LoadPicture(IDP_SPLASH, kWidth, kHeight))
        DrawPicture(dc, picture.Get(), {0, 0});
    SetBkMode(dc, TRANSPARENT);
    Label(dc, L"程式載入中，請稍候 .....", 128, 216, {Family::Kai, 27}, colour::kBlue,
          GetSysColorBrush(COLOR_BTNFACE));

    {
        const Selection pen(dc, GetStockObject(BLACK_PEN));
        const Selection red(dc, SolidBrush(colour::kRed));
        // Rounded corners over a quarter of the shorter side, as the classic rounded rectangle has.
        RoundRect(dc, 104, 79, 104 + 385, 79 + 105, 105 / 4, 105 / 4);
        const Selection teal(dc, SolidBrush(colour::kTeal));
        Rectangle(dc, 312, 312, 312 + 273, 312 + 81);
    }

    Label(dc, m_title, 120, 97, {Family::Kai, 37, true}, colour::kWhite);
    Label(dc, m_version, 164, 152, {Family::Kai, 23}, colour::kAqua);
    Label(dc, m_credit, 320, 320, {Family::Kai, 20}, colour::kWhite);
    const Selection times(dc, Font({Family::Times, 17}, kDesignDpi));
    SetTextColor(dc, colour::kAqua);
    DrawTextLines(dc, m_contact, {344, 344, 344 + 217, 344 + 41}, DT_LEFT, true);
}

LRESULT Welcome::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(Handle(), &paint);
        Paint(dc);
        EndPaint(Handle(), &paint);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
    return TopWindow::OnMessage(message, wParam, lParam);
}

} // namespace tavrin::win32
