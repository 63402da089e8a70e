/*
 * Builds the main window and stands between its controls and the rules in m_pages. There is one
 * set of kPairs labels and fields: PlacePair moves them onto the active page, and PanelTmp holds
 * them when their pages go. What the user does in a field is passed on to m_pages, which in turn
 * works the window through methods such as AddPage, PlacePair and SetText. A tab's index is also
 * its page's index in m_pageWindows and m_moreUnits, so the three must grow and shrink together.
 * Before the active page changes, a field with the focus has to give it up, because leaving it
 * stores its entry in the page that is active then.
 */
#include "win32/MainWindow.h"

#include "rules/HelpText.h"
#include "rules/Messages.h"
#include "rules/Ports.h"
#include "rules/TableDocument.h"
#include "win32/HelpForm.h"
#include "win32/Resources.h"
#include "win32/Services.h"
#include "win32/Text.h"

#include <commctrl.h>

#include <algorithm>

namespace tavrin::win32 {

namespace {

// The numbers run from 100 to 104, clear of IDOK, which arrives through the same WM_COMMAND
// switch.
enum Control : int { kButtonSet = 100, kButtonCa1, kSpeedButton2, kButtonEnd, kPageControl1 };

using namespace rules::forms::main_window;
constexpr int kPairs = rules::ConversionPages::kPairs;

} // namespace

MainWindow::MainWindow(rules::TableDocument& table, const rules::TextCodec& codec, rules::Dialogs& dialogs,
                       HelpForm& help)
    : m_table(table), m_help(help), m_pages(table, codec, *this, dialogs),
      m_settings(*this, table, codec, dialogs) {}

// The order matters: the controls exist and have their size before StartUp, which may add pages. A
// tab control still at its first size of 0 by 0 would look too low for the pairs, and FitTabRows
// would cut it to one row.
void MainWindow::CreateWindows() {
    Create({kMainClass, kAppTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
            WS_EX_CONTROLPARENT, kWidth, kHeight, true, nullptr, COLOR_BTNFACE});
    CreateToolbar();
    PageControl1 = CreateWindowExW(
        WS_EX_CONTROLPARENT, WC_TABCONTROLW, L"",
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TCS_MULTILINE | TCS_FOCUSNEVER, 0, 0, 0,
        0, Handle(), reinterpret_cast<HMENU>(kPageControl1), GetModuleHandleW(nullptr), nullptr);
    m_layout.Add(PageControl1, kPages);
    // On the page area's own white, not the window's grey.
    m_pageNote = CreateLabel(Handle(), L"", StyleOf(kPageNote, true));
    m_layout.Add(m_pageNote, kPageNote);
    ShowWindow(m_pageNote, SW_HIDE);
    PanelTmp = CreatePanel(Handle(), {}, false);
    m_settings.CreateControls(Handle(), m_layout);
    CreatePairs();
    m_layout.Apply(Dpi());
    m_settings.FitColumns(Dpi());
    EnableNavigation(Handle());

    m_pages.StartUp([this] { m_table.Load(); });
    // Asked here as well, so that a start which adds no page still shows the note.
    UpdatePageNote();
    CentreOnScreen(Handle());
}

void MainWindow::CreateToolbar() {
    Panel4 = CreatePanel(Handle(), {}, true);
    m_layout.Add(Panel4, kToolbar);
    const auto button = [this](int id, const rules::forms::Control& described, int picture) {
        const HWND made = CreateButton(Panel4, id, Wide(described.caption), ButtonKind::PushSkipTab, picture);
        m_layout.Add(made, described);
        return made;
    };
    ButtonSet = button(kButtonSet, kSettings, IDP_TOOLS);
    ButtonCa1 = button(kButtonCa1, kCalculator, IDP_CALCULATOR);
    // The picture button's window text is what screen readers announce.
    SpeedButton2 =
        CreateButton(Panel4, kSpeedButton2, Wide(kAbout.SpokenName()), ButtonKind::Graphic, IDP_TELEPHONE);
    AddToolTip(SpeedButton2, Wide(kAbout.hint));
    // Only a box and no font: this button shows a picture.
    m_layout.Add(SpeedButton2, kAbout.box);
    ButtonEnd = button(kButtonEnd, kExit, IDP_EXIT);
}

// Pairs are numbered from 1, their arrays from 0. Each field is given its number n and reports its
// events with it. The boxes count from the parent's corner, so a pair has the same place on
// whichever page holds it.
void MainWindow::CreatePairs() {
    for (int n = 1; n <= kPairs; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        // The text is a placeholder until PlacePair writes the unit's name.
        m_labels[i] = CreateLabel(PanelTmp, L"L", {colour::kBlack, true, 0, DT_RIGHT, true});
        m_layout.Add(m_labels[i], PairLabelBox(n), kPairLabelFont);
        m_edits[i] = CreateField(PanelTmp, *this, {n, rules::kTypedLimit, false});
        m_layout.Add(m_edits[i], PairFieldBox(n), kPairFieldFont);
    }
}

// Rows of tabs that were too high at the old dpi may fit at the new one, so several rows are tried
// again before the pages are placed.
void MainWindow::OnDpiChanged() {
    m_settings.FitColumns(Dpi());
    FitTabRows(true);
    PlacePages();
}

// ---- Pages ---------------------------------------------------------------------------------------

RECT MainWindow::PageArea() const {
    RECT area;
    GetClientRect(PageControl1, &area);
    // FALSE turns the control's whole area into the part left for a page below the tabs. The
    // result is in the tab control's own coordinates, which its child pages are placed in.
    SendMessageW(PageControl1, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
}

// With `again` several rows are allowed once more before measuring. Without it a control already
// cut to one row stays that way, so adding pages can't switch it back and forth.
void MainWindow::FitTabRows(bool again) {
    const LONG_PTR style = GetWindowLongPtrW(PageControl1, GWL_STYLE);
    const auto setStyle = [this](LONG_PTR value) {
        SetWindowLongPtrW(PageControl1, GWL_STYLE, value);
        // The control takes in the changed style only with SWP_FRAMECHANGED; nothing else about it
        // moves.
        SetWindowPos(PageControl1, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    };
    if (again && !(style & TCS_MULTILINE))
        setStyle(style | TCS_MULTILINE);
    // Rows of tabs that would push the last pairs below the window give way to one row that
    // scrolls, so every unit and every tab can be seen.
    const RECT area = PageArea();
    // The style is read afresh, since the step above may have changed it since it was first read.
    if ((GetWindowLongPtrW(PageControl1, GWL_STYLE) & TCS_MULTILINE) &&
        area.bottom - area.top < Px(kPairsBottom))
        setStyle(GetWindowLongPtrW(PageControl1, GWL_STYLE) & ~TCS_MULTILINE);
}

void MainWindow::PlacePage(std::size_t index, const RECT& area, UINT dpi) {
    SetWindowPos(m_pageWindows[index], nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The note gets its font and place here and not from m_layout, which has no way to drop a
    // control and would keep the handle after ClearPages destroys the page.
    if (const HWND note = m_moreUnits[index]) {
        SendMessageW(note, WM_SETFONT, reinterpret_cast<WPARAM>(Font(kMoreUnits.font, dpi)), FALSE);
        const rules::forms::Box& box = kMoreUnits.box;
        SetWindowPos(note, nullptr, win32::Px(box.left, dpi), win32::Px(box.top, dpi),
                     win32::Px(box.width, dpi), win32::Px(box.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void MainWindow::PlacePages() {
    FitTabRows(false);
    // Remembered so that AddPage can tell whether a new tab changed the area.
    m_pagesPlacedAt = PageArea();
    const UINT dpi = Dpi();
    for (std::size_t i = 0; i < m_pageWindows.size(); ++i)
        PlacePage(i, m_pagesPlacedAt, dpi);
}

// With no index every page is hidden.
void MainWindow::ShowPage(std::optional<std::size_t> index) {
    for (std::size_t i = 0; i < m_pageWindows.size(); ++i)
        ShowWindow(m_pageWindows[i], index && *index == i ? SW_SHOW : SW_HIDE);
}

void MainWindow::UpdatePageNote() {
    const bool none = m_pageWindows.empty();
    if (none) {
        SetWindowTextW(m_pageNote, Wide(m_pages.NoPageNote()).c_str());
    }
    // Only a change is sent: every page added asks again. The page control's own state, not whether
    // it shows: at creation the window itself is hidden.
    const bool conversion = (GetWindowLongPtrW(PageControl1, GWL_STYLE) & WS_VISIBLE) != 0;
    // In settings mode the tab control is hidden, and the note stays hidden with it even if there
    // is no page.
    const bool shown = none && conversion;
    if (shown != ((GetWindowLongPtrW(m_pageNote, GWL_STYLE) & WS_VISIBLE) != 0))
        ShowWindow(m_pageNote, shown ? SW_SHOW : SW_HIDE);
    if (none)
        SetWindowPos(m_pageNote, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void MainWindow::ChangePage(int step) {
    const int count = TabCtrl_GetItemCount(PageControl1);
    if (count <= 1 || !IsWindowVisible(PageControl1))
        return;
    // The field being left stores its entry in the page that is still active.
    if (FieldOf(GetFocus()))
        SetFocus(Handle());
    const int current = std::max(0, TabCtrl_GetCurSel(PageControl1));
    // Adding count keeps the sum from going below zero: with 5 tabs, a step of -1 from 0 gives 4,
    // and a step of 1 from 4 gives 0. Setting the selection this way sends no TCN_SELCHANGE, so
    // the page is shown and the rules are told by hand below.
    TabCtrl_SetCurSel(PageControl1, (current + step + count) % count);
    ShowPage(ActivePage());
    m_pages.UserChangedPage();
}

// Takes Ctrl+Tab and Ctrl+Shift+Tab from the messages of this window and its children. GetKeyState
// is negative while a key is down. The key counts as taken even if there is no other page to go
// to.
bool MainWindow::PageKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0)
        return false;
    if (!message.hwnd || GetAncestor(message.hwnd, GA_ROOT) != Handle())
        return false;
    ChangePage(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    return true;
}

void MainWindow::ClearPages() {
    // A field with the focus gives it up first, so it stores its entry in a page that still exists.
    if (FieldOf(GetFocus()))
        SetFocus(Handle());
    // The pairs move out first: destroying a page destroys its children, and the fields are needed
    // for the next pages.
    for (int n = 1; n <= kPairs; ++n) {
        SetParent(Label(n), PanelTmp);
        SetParent(Edit(n), PanelTmp);
    }
    while (!m_pageWindows.empty()) {
        DestroyWindow(m_pageWindows.back());
        m_pageWindows.pop_back();
    }
    // The notes were children of the pages and went with them; only their handles are left to
    // drop.
    m_moreUnits.clear();
    TabCtrl_DeleteAllItems(PageControl1);
    // With no tabs left, the next set of pages starts from several rows again.
    FitTabRows(true);
    UpdatePageNote();
}

void MainWindow::AddPage(const std::string& quantity, std::size_t units) {
    std::wstring caption = WideFromBig5(quantity);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    // The tab goes at the end, as the page does in m_pageWindows, which keeps the indexes equal.
    const int index = TabCtrl_GetItemCount(PageControl1);
    TabCtrl_InsertItem(PageControl1, index, &item);
    const HWND page = CreatePanel(PageControl1, {}, false);
    m_pageWindows.push_back(page);
    HWND note = nullptr;
    if (units > static_cast<std::size_t>(kPairs)) {
        // Only 20 units have a place; the page says how many more the table holds.
        note = CreateLabel(page, Wide(rules::messages::MoreUnits(units, kPairs)), StyleOf(kMoreUnits));
    }
    // Pushed even when null, so that m_moreUnits has an entry for each page.
    m_moreUnits.push_back(note);
    // Each move is a round trip to the window server: the pages placed already move only when the new
    // tab opened another row.
    if (const RECT area = PageArea(); EqualRect(&area, &m_pagesPlacedAt))
        PlacePage(m_pageWindows.size() - 1, area, Dpi());
    else
        PlacePages();
    UpdatePageNote();
}

// No selection is -1 and gives no page; so does a tab whose page isn't in m_pageWindows yet.
std::optional<std::size_t> MainWindow::ActivePage() const {
    const int current = TabCtrl_GetCurSel(PageControl1);
    if (current < 0 || static_cast<std::size_t>(current) >= m_pageWindows.size())
        return std::nullopt;
    return static_cast<std::size_t>(current);
}

// The rules are not told, unlike in ChangePage: UserChangedPage is for changes the user makes.
void MainWindow::SetActivePage(std::size_t index) {
    TabCtrl_SetCurSel(PageControl1, static_cast<int>(index));
    ShowPage(index);
}

// Place pairs in rising order: pair 3 goes behind field 2, which must already stand on the same
// page. Without `clear` the field keeps the text it had; without an active page nothing happens.
void MainWindow::PlacePair(int n, const std::string& unit, bool clear) {
    const std::optional<std::size_t> active = ActivePage();
    if (!active)
        return;
    const HWND page = m_pageWindows[*active];
    const HWND label = Label(n);
    const HWND edit = Edit(n);
    SetParent(label, page);
    SetParent(edit, page);
    SetWindowTextW(label, WideFromBig5(unit).c_str());
    if (clear)
        SetWindowTextW(edit, L"");
    // Label before its field, field after the previous pair: Tab walks the fields in unit order and
    // screen readers name each field by its unit.
    SetWindowPos(label, n == 1 ? HWND_TOP : Edit(n - 1), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(edit, label, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(label, SW_SHOW);
    ShowWindow(edit, SW_SHOW);
}

std::string MainWindow::Text(int n) const {
    return Utf8(WindowText(Edit(n)));
}

int MainWindow::Caret(int n) const {
    return FieldCaret(Edit(n));
}

void MainWindow::SetText(int n, const std::string& text) {
    const std::wstring wide = Wide(text);
    SetWindowTextW(Edit(n), wide.c_str());
    // The caret counts UTF-16 units, so the end is taken from the wide text and not from the UTF-8
    // one.
    SetFieldCaret(Edit(n), static_cast<int>(wide.size()));
}

void MainWindow::ShowConverted(int n, const std::string& text) {
    SetWindowTextW(Edit(n), Wide(text).c_str());
    // The caret at the start keeps the first digits in view when the number is longer than the
    // field.
    SetFieldCaret(Edit(n), 0);
}

void MainWindow::FallBack(int n, const std::string& text, int caret) {
    SetWindowTextW(Edit(n), Wide(text).c_str());
    SetFieldCaret(Edit(n), caret);
}

void MainWindow::Focus(int n) {
    SelectAll(Edit(n));
    SetFocus(Edit(n));
}

void MainWindow::ShowEntered(int n, bool entered) {
    // WM_CTLCOLOREDIT reads this flag when the field is next painted, which the InvalidateRect
    // below brings about. An n out of range makes at() throw.
    m_entered.at(static_cast<std::size_t>(n - 1)) = entered;
    SetLabelColour(Label(n), entered ? colour::kRed : colour::kBlack);
    InvalidateRect(Edit(n), nullptr, TRUE);
}

// Returns 0 for a window that isn't one of the fields. The check for null matters: GetFocus may
// return null, and so would Edit before the fields are made.
int MainWindow::FieldOf(HWND window) const {
    for (int n = 1; n <= kPairs; ++n) {
        if (window && Edit(n) == window)
            return n;
    }
    return 0;
}

// ---- Fields --------------------------------------------------------------------------------------

void MainWindow::FieldEntered(int n) {
    m_pages.EditEnter(n);
}

void MainWindow::FieldLeft(int n) {
    m_pages.EditEnd(n);
}

void MainWindow::FieldKeyDown(int n, WPARAM key) {
    m_pages.EditKeyDown(n, static_cast<int>(key));
}

void MainWindow::FieldKeyUp(int n, WPARAM key) {
    m_pages.EditKeyUp(n, static_cast<int>(key));
}

void MainWindow::FieldInserting(int n) {
    m_pages.TextArriving(n);
}

void MainWindow::FieldTextArrived(int n) {
    m_pages.TextArrived(n);
}

void MainWindow::KeyWentDown(const MSG& message) {
    // WM_SYSKEYDOWN is included, so keys pressed with Alt count too; keys of another top-level
    // window, such as the help window, don't.
    if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) && message.hwnd &&
        GetAncestor(message.hwnd, GA_ROOT) == Handle())
        m_pages.KeyWentDown(static_cast<int>(message.wParam));
}

// ---- Toolbar and settings mode -------------------------------------------------------------------

void MainWindow::ShowConversion(bool shown) {
    ShowWindow(PageControl1, shown ? SW_SHOW : SW_HIDE);
    ShowWindow(Panel4, shown ? SW_SHOW : SW_HIDE);
    // Comes after the page control is shown or hidden, because the note follows that control's
    // state.
    UpdatePageNote();
}

// The pages are rebuilt only after a change. If that fails, the error is shown and the window
// still returns to the conversion pages.
void MainWindow::SettingsLeft(bool changed) {
    if (changed) {
        try {
            m_pages.RebuildPages();
        } catch (const std::exception& error) {
            ShowError(error);
        }
    }
    ShowConversion(true);
    // No field holds the focus until the user picks one.
    SetFocus(Handle());
}

void MainWindow::ShowHelp(bool settings) {
    // The caption is what chooses the role: HelpForm compares it with kAboutCaption.
    m_help.ShowModal(Wide(settings ? rules::kHelpCaption : rules::kAboutCaption));
}

void MainWindow::ButtonCaClick(bool settings) {
    // The calculator is started as part of this call, and how that went helps decide where the
    // focus goes.
    switch (rules::FocusAfter(LaunchCalculator(Handle()), settings, m_pages.OnActivePage(1))) {
    case rules::FocusAfterCalculator::Grid:
        SetFocus(m_settings.Grid());
        break;
    case rules::FocusAfterCalculator::FirstField:
        Focus(1);
        break;
    case rules::FocusAfterCalculator::Stay:
        break;
    }
}

void MainWindow::ShowError(const std::exception& error) {
    m_pages.ShowError(error);
}

// ---- Messages ------------------------------------------------------------------------------------

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // The settings panel is asked first; what it handles never reaches the buttons below.
        if (m_settings.OnCommand(wParam, lParam))
            return 0;
        // BN_CLICKED is 0, so the IDOK that Enter sends passes this test as well.
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case kButtonSet:
                m_settings.ButtonSetClick();
                return 0;
            case kButtonCa1:
                ButtonCaClick(false);
                return 0;
            case kSpeedButton2:
                ShowHelp(false);
                return 0;
            case kButtonEnd:
                // WM_DESTROY follows from this and ends the message loop.
                DestroyWindow(Handle());
                return 0;
            case IDOK:
                PressFocusedButton(Handle());
                return 0;
            default:
                break;
            }
        }
        // Other commands stop here, among them the IDCANCEL that Esc sends, so Esc doesn't close
        // the window.
        return 0;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        LRESULT result = 0;
        if (m_settings.OnNotify(header, result))
            return result;
        if (header.hwndFrom == PageControl1) {
            if (header.code == TCN_SELCHANGING) {
                // The field being left stores its entry while its page is still the active one.
                if (FieldOf(GetFocus()))
                    SetFocus(Handle());
                // FALSE lets the change of tab go ahead.
                return FALSE;
            }
            if (header.code == TCN_SELCHANGE) {
                ShowPage(ActivePage());
                m_pages.UserChangedPage();
                return 0;
            }
        }
        return 0;
    }
    case SettingsPanel::kReselectRow:
        // Only when the row is still lost: a move to another row passes through no selection too.
        if (!m_settings.CurrentRow())
            m_settings.SelectRow(static_cast<std::size_t>(wParam));
        return 0;
    case WM_CTLCOLOREDIT: {
        // An edit control that isn't one of the pairs' fields is left to the base class.
        const int n = FieldOf(reinterpret_cast<HWND>(lParam));
        if (!n)
            break;
        auto* const dc = reinterpret_cast<HDC>(wParam);
        const bool entered = m_entered[static_cast<std::size_t>(n - 1)];
        SetTextColor(dc, HighContrast() ? GetSysColor(COLOR_WINDOWTEXT)
                         : entered      ? colour::kRed
                                        : colour::kBlue);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        // The brush belongs to the system and must not be deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    // WM_SIZE can arrive while the window is being created, before there is a tab control to
    // measure.
    case WM_SIZE:
        if (PageControl1)
            PlacePages();
        break;
    case WM_ACTIVATE:
        // A high word other than 0 means the window is minimized, and the first activation isn't
        // used up on that. When it does count, the focus goes to the first field and the base
        // class is skipped, so it can't put the focus elsewhere.
        if (LOWORD(wParam) == WA_INACTIVE) {
            m_pages.KeyboardLeft();
        } else if (!HIWORD(wParam) && m_pages.FirstActivation(IsWindowVisible(PageControl1) != FALSE)) {
            Focus(1);
            return 0;
        }
        break; // the window keeps and gives back the focus
    // Windows names the section that changed, and "intl" is the regional settings, where the
    // decimal symbol lives. lParam may be null.
    case WM_SETTINGCHANGE:
        if (lParam && lstrcmpiW(reinterpret_cast<const wchar_t*>(lParam), L"intl") == 0)
            m_pages.SetDecimal(DecimalSymbol());
        break;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        InvalidateRect(Handle(), nullptr, TRUE);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return TopWindow::OnMessage(message, wParam, lParam);
}

} // namespace tavrin::win32
