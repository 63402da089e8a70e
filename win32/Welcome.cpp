#include "win32/Welcome.h"

#include "rules/StartUpSequence.h"
#include "win32/Handles.h"
#include "win32/Resources.h"
#include "win32/Services.h"
#include "win32/Text.h"

namespace tavrin::win32 {

namespace {

using namespace rules::forms::splash;

// A label that takes the size of its text, on the picture's own ground unless given one.
void Label(HDC dc, const std::wstring& text, const rules::forms::Control& label,
           const HBRUSH ground = nullptr) {
    const Selection selected(dc, Font(label.font, kDesignDpi));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    RECT area{label.box.left, label.box.top, label.box.left + size.cx, label.box.top + size.cy};
    if (ground)
        FillRect(dc, &area, ground);
    SetTextColor(dc, ColourOf(label.text));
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
    Label(dc, Wide(kLoading.caption), kLoading, GetSysColorBrush(COLOR_BTNFACE));

    {
        const Selection pen(dc, GetStockObject(BLACK_PEN));
        const Selection red(dc, SolidBrush(colour::kRed));
        // Rounded corners over a quarter of the shorter side, as the classic rounded rectangle has.
        const rules::forms::Box& title = kTitleShape;
        RoundRect(dc, title.left, title.top, title.left + title.width, title.top + title.height,
                  title.height / 4, title.height / 4);
        const Selection teal(dc, SolidBrush(colour::kTeal));
        const rules::forms::Box& credit = kCreditShape;
        Rectangle(dc, credit.left, credit.top, credit.left + credit.width, credit.top + credit.height);
    }

    Label(dc, m_title, kTitle);
    Label(dc, m_version, kVersion);
    Label(dc, m_credit, kCredit);
    const Selection times(dc, Font(kContact.font, kDesignDpi));
    SetTextColor(dc, ColourOf(kContact.text));
    const rules::forms::Box& contact = kContact.box;
    DrawTextLines(dc, m_contact,
                  {contact.left, contact.top, contact.left + contact.width, contact.top + contact.height},
                  DT_LEFT, true);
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
