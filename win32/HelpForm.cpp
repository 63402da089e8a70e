#include "win32/HelpForm.h"

#include "rules/HelpText.h"
#include "win32/Accessibility.h"
#include "win32/Resources.h"
#include "win32/Text.h"

namespace tavrin::win32 {

namespace {

// Not IDOK: Enter reaches the window as IDOK whatever has the focus.
constexpr int kButton1 = 10;

std::wstring HelpText() {
    std::wstring text;
    // Joined by position, not by what came before: the first line is an empty one.
    const std::vector<std::string>& lines = rules::HelpLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += L"\r\n";
        text += Wide(lines[i]);
    }
    return text;
}

} // namespace

void HelpForm::CreateWindows(HWND owner) {
    using namespace rules::forms::help;
    Create({L"TForm4", Wide(rules::kHelpCaption), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
            WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kWidth, kHeight, true, owner, COLOR_WINDOW});
    const HWND self = Handle();
    // The lines stand as broken by hand, the same distance apart whatever the face's own line height,
    // so all of them show without a scroll bar.
    LabelStyle text = StyleOf(kText);
    text.lineHeight = kLineStep;
    MemoHelp = CreateLabel(self, HelpText(), text);
    SetSpokenName(MemoHelp, Wide(kText.SpokenName()));
    Panel1 = CreatePanel(self, {-1, ColourOf(kAboutPanel.paper), IDP_ABOUT, true}, false);
    Label1 = CreateLabel(Panel1, L"Tavrin", StyleOf(kTitle));
    Label2 = CreateLabel(Panel1, L"", StyleOf(kVersion));
    Label3 = CreateLabel(Panel1, L"", StyleOf(kCredit));
    Label4 = CreateLabel(Panel1, L"", StyleOf(kContact, true));
    Button1 = CreateButton(self, kButton1, Wide(kClose.caption), ButtonKind::Push);
    // From back to front: the help text, the About panel over it, the button in front of both.
    for (const HWND control : {MemoHelp, Panel1, Button1}) {
        SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | WS_CLIPSIBLINGS);
        SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    }

    m_layout.Add(MemoHelp, kText);
    m_layout.Add(Panel1, kAboutPanel.box);
    for (const auto& [label, described] : {std::pair{Label1, kTitle}, {Label2, kVersion}, {Label3, kCredit}})
        m_layout.AddFitted(label, described.box, described.font);
    m_layout.Add(Label4, kContact);
    m_layout.Add(Button1, kClose);
    m_layout.Apply(Dpi());
    EnableNavigation(self);
}

void HelpForm::SetAbout(const std::wstring& title, const std::wstring& version, const std::wstring& credit,
                        const std::wstring& contact) {
    SetWindowTextW(Label1, title.c_str());
    SetWindowTextW(Label2, version.c_str());
    SetWindowTextW(Label3, credit.c_str());
    SetWindowTextW(Label4, contact.c_str());
    m_layout.Apply(Dpi());
}

void HelpForm::ShowModal(const std::wstring& caption) {
    SetWindowTextW(Handle(), caption.c_str());
    FormActivate();
    CentreOnScreen(Handle());
    m_done = false;
    FocusWhenActive(Button1);
    RunModal(Handle(), m_done, Button1);
}

void HelpForm::FormActivate() {
    const bool about = WindowText(Handle()) == Wide(rules::kAboutCaption);
    ShowWindow(Panel1, about ? SW_SHOW : SW_HIDE);
    // The About panel covers the help text whole: hidden, it is not read out from under the panel.
    ShowWindow(MemoHelp, about ? SW_HIDE : SW_SHOW);
}

void HelpForm::Close() {
    ShowWindow(Handle(), SW_HIDE);
    m_done = true;
}

LRESULT HelpForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            FormActivate();
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kButton1 && HIWORD(wParam) == BN_CLICKED)
            Close();
        else if (LOWORD(wParam) == IDOK)
            PressFocusedButton(Handle());
        // Esc does nothing: the window has no cancel button.
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    default:
        break;
    }
    return TopWindow::OnMessage(message, wParam, lParam);
}

} // namespace tavrin::win32
