#include "win32/UnitData.h"

#include "win32/Text.h"

#include <commctrl.h>

namespace tavrin::win32 {

namespace {

// Not IDOK and IDCANCEL: Enter and Esc reach the window as those whatever has the focus.
constexpr int kButton1 = 10;
constexpr int kButton2 = 11;
constexpr UINT_PTR kBalloonTimer = 1;

} // namespace

UnitData::UnitData(const rules::TextCodec& codec, rules::Dialogs& dialogs, std::function<char()> decimal)
    : m_editor(codec, dialogs, *this, std::move(decimal)) {}

void UnitData::CreateWindows(HWND owner) {
    using namespace rules::forms::unit_editor;
    Create({L"TForm3", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
            WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kWidth, kHeight, true, owner, COLOR_BTNFACE});
    const HWND self = Handle();
    LabelMsg = CreateLabel(self, L"", StyleOf(kPrompt, true));
    m_layout.Add(LabelMsg, kPrompt);

    static_assert(kRows.size() == rules::UnitEditor::kFields);
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        // Each field right after its caption, so screen readers name the field by it.
        const rules::forms::Control& label = kRows[i].caption;
        const HWND caption = CreateLabel(self, Wide(label.caption), StyleOf(label));
        m_layout.Add(caption, label);
        m_fields[i] = CreateField(self, *this, {static_cast<int>(i) + 1, 0, true});
        m_layout.Add(m_fields[i], kRows[i].field);
        if (i == 0) {
            LabelEsc = CreateLabel(self, Wide(kEscHint.caption), StyleOf(kEscHint, true));
            ShowWindow(LabelEsc, SW_HIDE);
            m_layout.Add(LabelEsc, kEscHint);
        }
    }
    Button1 = CreateButton(self, kButton1, Wide(kOk.caption), ButtonKind::Push);
    Button2 = CreateButton(self, kButton2, Wide(kGiveUp.caption), ButtonKind::Push);
    m_layout.Add(Button1, kOk);
    m_layout.Add(Button2, kGiveUp);
    m_layout.Apply(Dpi());
    EnableNavigation(self);
}

std::optional<rules::UnitTexts> UnitData::UnitDataQuery(const std::string& title, const std::string& prompt,
                                                        const rules::UnitTexts& start) {
    SetWindowTextW(Handle(), Wide(title).c_str());
    SetWindowTextW(LabelMsg, Wide(prompt).c_str());
    m_editor.Open(start);
    CentreOnScreen(Handle());
    m_done = false;
    SelectAll(m_fields[0]);
    // Every showing starts in the name field, also when the window manager activates the dialog only
    // after it has been shown.
    FocusWhenActive(m_fields[0]);
    RunModal(Handle(), m_done, m_fields[0]);
    HideNameProblem();
    if (m_editor.Result() != rules::UnitEditor::Outcome::Ok)
        return std::nullopt;
    rules::UnitTexts texts;
    for (int n = 1; n <= rules::UnitEditor::kFields; ++n)
        texts[static_cast<std::size_t>(n - 1)] = Text(n);
    return texts;
}

std::string UnitData::Text(int n) const {
    return Utf8(WindowText(m_fields.at(static_cast<std::size_t>(n - 1))));
}

int UnitData::Caret(int n) const {
    return FieldCaret(m_fields.at(static_cast<std::size_t>(n - 1)));
}

void UnitData::SetText(int n, const std::string& text) {
    const HWND field = m_fields.at(static_cast<std::size_t>(n - 1));
    const std::wstring wide = Wide(text);
    SetWindowTextW(field, wide.c_str());
    SetFieldCaret(field, static_cast<int>(wide.size()));
}

void UnitData::FallBack(int n, const std::string& text, int caret) {
    const HWND field = m_fields.at(static_cast<std::size_t>(n - 1));
    SetWindowTextW(field, Wide(text).c_str());
    SetFieldCaret(field, caret);
}

void UnitData::Focus(int n) {
    if (n == rules::UnitEditor::kOkButton) {
        SetFocus(Button1);
        return;
    }
    const HWND field = m_fields.at(static_cast<std::size_t>(n - 1));
    SelectAll(field);
    SetFocus(field);
}

void UnitData::ShowEscHint(bool visible) {
    ShowWindow(LabelEsc, visible ? SW_SHOW : SW_HIDE);
}

void UnitData::ShowNameProblem(const std::string& text) {
    HideNameProblem();
    // A tip at the name field: a modal box in the middle of typing would take the key's release. It
    // stands above the field, over the prompt, and lets clicks through: below, it would cover 比率項
    // and take the click meant for it.
    m_balloon = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0,
                                Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(m_balloon, WM_SETFONT, reinterpret_cast<WPARAM>(Font({Family::Kai, 17}, Dpi())), FALSE);
    SendMessageW(m_balloon, TTM_SETMAXTIPWIDTH, 0, Px(360));
    std::wstring tip = Wide(text);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    tool.hwnd = Handle();
    tool.lpszText = tip.data();
    SendMessageW(m_balloon, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    RECT field;
    GetWindowRect(m_fields[0], &field);
    SendMessageW(m_balloon, TTM_TRACKPOSITION, 0, MAKELPARAM(field.left, field.top));
    SendMessageW(m_balloon, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    // Its height is known once it is shown; then it moves up above the field.
    RECT shown;
    GetWindowRect(m_balloon, &shown);
    const LONG top = field.top - (shown.bottom - shown.top) - Px(2);
    SendMessageW(m_balloon, TTM_TRACKPOSITION, 0, MAKELPARAM(field.left, top));
    SetTimer(Handle(), kBalloonTimer, 5000, nullptr);
}

void UnitData::HideNameProblem() {
    if (!m_balloon)
        return;
    KillTimer(Handle(), kBalloonTimer);
    DestroyWindow(m_balloon);
    m_balloon = nullptr;
}

void UnitData::Close(bool) {
    m_done = true;
}

void UnitData::KeyDownElsewhere() {
    m_editor.DialogKeyDown(0);
}

void UnitData::FieldEntered(int n) {
    m_editor.EditEnter(n);
}

void UnitData::FieldLeft(int n) {
    m_editor.EditExit(n);
}

void UnitData::FieldKeyDown(int n, WPARAM key) {
    m_editor.EditKeyDown(n, static_cast<int>(key));
}

void UnitData::FieldKeyUp(int n, WPARAM key) {
    const rules::EditorKey kind = key == VK_ESCAPE   ? rules::EditorKey::Escape
                                  : key == VK_RETURN ? rules::EditorKey::Enter
                                                     : rules::EditorKey::Other;
    m_editor.EditKeyUp(n, kind, static_cast<int>(key));
}

void UnitData::FieldInserting(int n) {
    m_editor.Inserting(n);
}

void UnitData::FieldTextArrived(int n) {
    m_editor.CheckText(n);
}

LRESULT UnitData::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kButton1)
            m_editor.Button1Click();
        else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kButton2)
            m_editor.Button2Click();
        else if (LOWORD(wParam) == IDOK)
            PressFocusedButton(Handle());
        // Esc on a button (IDCANCEL) does nothing: the dialog has no cancel button.
        return 0;
    case WM_CLOSE:
        // The close box: no outcome, so the query is refused.
        m_done = true;
        return 0;
    case WM_TIMER:
        if (wParam == kBalloonTimer)
            HideNameProblem();
        return 0;
    default:
        break;
    }
    return TopWindow::OnMessage(message, wParam, lParam);
}

} // namespace tavrin::win32
