/*
 * Puts the settings rules on screen: it builds the controls, turns their messages into calls on
 * m_settings, and carries out what the rules ask for through the SettingsView overrides. Input
 * comes by two routes: commands and notifications through OnCommand and OnNotify, and keys, focus
 * and mouse messages through KeysProc, which subclasses the list and the grid. CreateControls must
 * run before anything else touches a window handle, and FitColumns then sizes the grid for the
 * dpi. Two pieces of state link the methods: m_reselecting marks selection changes the panel makes
 * itself, and m_tipCell names the cell whose cut text is being shown.
 */
#include "win32/SettingsPanel.h"

#include "core/UnitTable.h"
#include "win32/Accessibility.h"
#include "win32/MainWindow.h"
#include "win32/Resources.h"
#include "win32/Text.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace tavrin::win32 {

namespace {

// The ids run on from 200, so the list is 213 and the grid 214. OnCommand finds them again in the
// low word of wParam, so each must stay unique among the controls whose commands reach it.
enum Control : int {
    kSButtonDef = 200,
    kSButtonHelp,
    kButtonCa,
    kSButtonSure,
    kSButtonAbrt,
    kSButtonQA,
    kSButtonQI,
    kSButtonQC,
    kSButtonQD,
    kSButtonAd,
    kSButtonDl,
    kSButtonIs,
    kSButtonCh,
    kListBox1,
    kStringGrid1,
};

using namespace rules::forms::settings;

// GetKeyState gives the state as of the message being handled, not of this instant, so the
// modifiers belong to the key press that KeysProc is working on. The high bit means "down", which
// makes the SHORT negative.
rules::Modifiers HeldModifiers() {
    const auto down = [](int key) { return GetKeyState(key) < 0; };
    return {down(VK_CONTROL), down(VK_SHIFT), down(VK_MENU), down(VK_LWIN) || down(VK_RWIN),
            down(VK_LBUTTON) || down(VK_RBUTTON) || down(VK_MBUTTON)};
}

// Keys that map to Other are not offered to the rules at all; KeysProc leaves them to the control,
// so arrows and letters keep their usual effect.
rules::SettingsKey KeyOf(WPARAM key) {
    switch (key) {
    case VK_RETURN:
        return rules::SettingsKey::Enter;
    case VK_INSERT:
        return rules::SettingsKey::Insert;
    case VK_DELETE:
        return rules::SettingsKey::Delete;
    default:
        return rules::SettingsKey::Other;
    }
}

} // namespace

// m_settings receives *this while the panel is still being built: the members declared after it,
// the window handles among them, have no value yet. The rules may therefore keep the reference
// here but must not call the view from their constructor.
SettingsPanel::SettingsPanel(MainWindow& window, rules::TableDocument& table, const rules::TextCodec& codec,
                             rules::Dialogs& dialogs)
    : m_window(window), m_codec(codec), m_settings(table, codec, dialogs, *this) {}

// Creation order sets the tab order, since siblings are walked in z-order. The controls made
// directly here have no size of their own; each is handed to the layout together with its box.
void SettingsPanel::CreateControls(HWND main, Layout& layout) {
    Panel1 = CreatePanel(main, {}, false);
    layout.Add(Panel1, Box{0, 0, rules::forms::main_window::kWidth, rules::forms::main_window::kHeight});

    // The tab stops first, in their order: the list, the grid, the calculator button.
    LabelQt = CreateLabel(Panel1, L"", StyleOf(kQuantity));
    layout.Add(LabelQt, kQuantity);
    // LBS_NOTIFY is what makes the list report clicks and double clicks to OnCommand. There is no
    // LBS_SORT, so entries keep the order they were added in and a list index is also an index
    // into the entries.
    ListBox1 = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"LISTBOX", L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, 0, 0,
        Panel1, reinterpret_cast<HMENU>(kListBox1), GetModuleHandleW(nullptr), nullptr);
    SetAccessibleName(ListBox1, Wide(kQuantities.SpokenName()));
    layout.Add(ListBox1, kQuantities);
    // Single selection lets CurrentRow take the first selected row as the only one.
    // LVS_SHOWSELALWAYS keeps that row marked while the focus is on a button or in the list.
    StringGrid1 = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                      LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                                  0, 0, 0, 0, Panel1, reinterpret_cast<HMENU>(kStringGrid1),
                                  GetModuleHandleW(nullptr), nullptr);
    ListView_SetExtendedListViewStyle(StringGrid1,
                                      LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
    SetAccessibleName(StringGrid1, Wide(kUnits.SpokenName()));
    layout.Add(StringGrid1, kUnits);
    const auto& titles = GridTitles();
    for (int column = 0; column < 5; ++column) {
        // A named, writable string, because pszText is not const and must stay valid until the
        // column is inserted. The widths given here are unscaled; FitColumns replaces them.
        std::wstring title = WideFromBig5(titles[static_cast<std::size_t>(column)]);
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        info.pszText = title.data();
        info.cx = column == 0 ? kNameColumn : kMaximumColumn;
        info.iSubItem = column;
        ListView_InsertColumn(StringGrid1, column, &info);
    }
    const auto button = [&](int id, const rules::forms::Control& described, ButtonKind kind,
                            int picture = 0) {
        const HWND made = CreateButton(Panel1, id, Wide(described.caption), kind, picture);
        layout.Add(made, described);
        return made;
    };
    ButtonCa = button(kButtonCa, kCalculator, ButtonKind::Push, IDP_CALCULATOR);
    SButtonDef = button(kSButtonDef, kDefaults, ButtonKind::Flat);
    SButtonHelp = button(kSButtonHelp, kHelp, ButtonKind::PushSkipTab, IDP_SETTINGS_HELP);
    SButtonSure = button(kSButtonSure, kOk, ButtonKind::Flat);
    SButtonAbrt = button(kSButtonAbrt, kCancel, ButtonKind::Flat);

    // Holds the address of the member handle, so one loop can create a button and store it in the
    // right member.
    struct Picture {
        HWND* button;
        int id;
        int picture;
    };
    Panel2 = CreatePanel(Panel1, {}, false);
    layout.Add(Panel2, kQuantityPanel);
    Panel3 = CreatePanel(Panel1, {}, false);
    layout.Add(Panel3, kUnitPanel);
    // Pictures and descriptions are paired by index alone, so this order must match
    // kQuantityButtons, and the next array must match kUnitButtons. The two differ: add, insert,
    // change, remove here, but add, remove, insert, change for units.
    const std::array<Picture, 4> quantityPictures{{
        {&SButtonQA, kSButtonQA, IDP_QUANTITY_ADD},
        {&SButtonQI, kSButtonQI, IDP_QUANTITY_INSERT},
        {&SButtonQC, kSButtonQC, IDP_QUANTITY_CHANGE},
        {&SButtonQD, kSButtonQD, IDP_QUANTITY_REMOVE},
    }};
    const std::array<Picture, 4> unitPictures{{
        {&SButtonAd, kSButtonAd, IDP_UNIT_ADD},
        {&SButtonDl, kSButtonDl, IDP_UNIT_REMOVE},
        {&SButtonIs, kSButtonIs, IDP_UNIT_INSERT},
        {&SButtonCh, kSButtonCh, IDP_UNIT_CHANGE},
    }};
    const auto pictureButtons = [&](HWND panel, const std::array<Picture, 4>& pictures,
                                    const std::array<rules::forms::Control, 4>& described) {
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // The window text is the hint's base text: what screen readers announce for the picture.
            *pictures[i].button = CreateButton(panel, pictures[i].id, Wide(described[i].SpokenName()),
                                               ButtonKind::Graphic, pictures[i].picture);
            AddToolTip(*pictures[i].button, Wide(described[i].hint));
            layout.Add(*pictures[i].button, described[i].box);
        }
    };
    pictureButtons(Panel2, quantityPictures, kQuantityButtons);
    pictureButtons(Panel3, unitPictures, kUnitButtons);

    // The raw pointer travels with the subclass, so the panel has to outlive both controls.
    // KeysProc removes itself with the same id, 0.
    for (const HWND control : {ListBox1, StringGrid1})
        SetWindowSubclass(control, KeysProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

// Needs the grid to exist already and works from its present client width, so it has to run again
// after a change of size or dpi.
void SettingsPanel::FitColumns(UINT dpi) {
    const HWND header = ListView_GetHeader(StringGrid1);
    SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(Font(kGridTitleFont, dpi)), TRUE);
    // The row takes the height of its (empty) pictures. The grid owns the list it is given and ends
    // it with itself; the one it had before is ended here.
    const HIMAGELIST rows = ImageList_Create(1, Px(kGridRowHeight, dpi) - 1, ILC_COLOR32, 0, 0);
    if (const HIMAGELIST before = ListView_SetImageList(StringGrid1, rows, LVSIL_SMALL))
        ImageList_Destroy(before);
    RECT client;
    GetClientRect(StringGrid1, &client);
    int scroll = GetSystemMetrics(SM_CXVSCROLL);
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    // Looked up at run time because older Windows lacks the function, and a direct import would
    // keep the program from starting there. Without it the scroll bar width is the one for the
    // system's dpi.
    if (const auto forDpi = reinterpret_cast<MetricsForDpi>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi"))))
        scroll = forDpi(SM_CXVSCROLL, dpi);
    const auto widths =
        FitGridColumns(static_cast<int>(client.right), scroll, Px(kNameColumn, dpi), Px(kMaximumColumn, dpi));
    for (std::size_t column = 0; column < widths.size(); ++column)
        ListView_SetColumnWidth(StringGrid1, static_cast<int>(column), widths[column]);
}

// When the rules refuse to enter, nothing on screen changes. The unit buttons are shown and the
// quantity buttons hidden to match the focus, which goes to the grid; by the time the conversion
// side is switched off, the focus is already in the panel.
void SettingsPanel::ButtonSetClick() {
    if (!m_settings.Enter())
        return;
    ShowWindow(Panel1, SW_SHOW);
    ShowWindow(Panel2, SW_HIDE);
    ShowWindow(Panel3, SW_SHOW);
    SetFocus(StringGrid1);
    m_window.ShowConversion(false);
}

bool SettingsPanel::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The list is dealt with before the BN_CLICKED test because notification codes only have
    // meaning per control class: LBN_SELCHANGE is 1 and LBN_DBLCLK is 2, while BN_CLICKED is 0.
    // Its other codes are claimed too, without any action.
    if (id == kListBox1) {
        if (code == LBN_SELCHANGE)
            m_settings.ListBox1Click();
        else if (code == LBN_DBLCLK)
            m_settings.SButtonQCClick();
        return true;
    }
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case kSButtonDef:
        m_settings.SButtonDefClick();
        return true;
    case kSButtonHelp:
        m_window.ShowHelp(true);
        // Puts the keyboard back on the grid, whose WM_SETFOCUS in KeysProc also brings the unit
        // buttons back.
        SetFocus(StringGrid1);
        return true;
    case kButtonCa:
        m_window.ButtonCaClick(true);
        return true;
    case kSButtonSure:
        m_settings.SButtonSureClick();
        return true;
    case kSButtonAbrt:
        m_settings.SButtonAbrtClick();
        return true;
    case kSButtonQA:
        m_settings.SButtonQAClick();
        return true;
    case kSButtonQI:
        m_settings.SButtonQIClick();
        return true;
    case kSButtonQC:
        m_settings.SButtonQCClick();
        return true;
    case kSButtonQD:
        m_settings.SButtonQDClick();
        return true;
    case kSButtonAd:
        m_settings.SButtonAdClick();
        return true;
    case kSButtonDl:
        m_settings.SButtonDlClick();
        return true;
    case kSButtonIs:
        m_settings.SButtonIsClick();
        return true;
    case kSButtonCh:
        m_settings.SButtonChClick();
        return true;
    default:
        return false;
    }
}

// True means the notification is settled and result is the answer to return for it; on false the
// caller should not rely on result.
bool SettingsPanel::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.hwndFrom != StringGrid1)
        return false;
    result = 0;
    switch (header.code) {
    case NM_CLICK:
        // A click on a grid that already has the focus brings no WM_SETFOCUS, so the unit buttons
        // are shown from here as well.
        ShowWindow(Panel3, SW_SHOW);
        return true;
    case NM_DBLCLK:
        m_settings.SButtonChClick();
        return true;
    case LVN_ITEMCHANGED: {
        // The current row is always a unit row: a click below the rows keeps the row it had.
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // Only a row losing its selection matters, and only when the panel did not cause it. Say
        // row 3 is selected and the click lands below the last row: row 3 reports the loss, no row
        // is selected, and 3 is posted, either as the row still focused or, if none is, as
        // change.iItem. Posting lets the grid finish handling the click before SelectRow changes
        // its state again. An empty grid has no row to return to.
        if (!m_reselecting && (change.uOldState & LVIS_SELECTED) && !(change.uNewState & LVIS_SELECTED)) {
            const int count = ListView_GetItemCount(StringGrid1);
            if (count > 0 && ListView_GetNextItem(StringGrid1, -1, LVNI_SELECTED) < 0) {
                const int focused = ListView_GetNextItem(StringGrid1, -1, LVNI_FOCUSED);
                PostMessageW(m_window.Handle(), kReselectRow,
                             static_cast<WPARAM>(focused >= 0 ? focused : change.iItem), 0);
            }
        }
        return true;
    }
    case NM_CUSTOMDRAW: {
        // Unit names are Chinese: their column is drawn in the Kai face, the numbers in Times New Roman.
        auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
        // The drawing stages form a chain: the answer to the first asks for each item, the answer
        // to that asks for each subitem, and only there can the font differ by column.
        switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
        case CDDS_ITEMPREPAINT:
            // One flag asks for the items, then for their subitems.
            static_assert(CDRF_NOTIFYITEMDRAW == CDRF_NOTIFYSUBITEMDRAW);
            result = CDRF_NOTIFYITEMDRAW;
            return true;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            const UINT dpi = WindowDpi(StringGrid1);
            // ShowCellTip measures with the same faces and size. Change them in both places, or
            // tips will appear for text that fits or be missing for text that is cut.
            SelectObject(draw.nmcd.hdc, Font({draw.iSubItem == 0 ? Family::Kai : Family::Times, 17}, dpi));
            // Tells the control that the font in the device context was changed, so it measures
            // and draws the cell with the new one.
            result = CDRF_NEWFONT;
            return true;
        }
        default:
            return true;
        }
    }
    default:
        return false;
    }
}

// A row past the end becomes the last one: row 7 in a grid of 5 selects index 4. This matters for
// the posted reselection too, as rows may have gone before the message arrives.
void SettingsPanel::SelectRow(std::size_t row) {
    const int count = ListView_GetItemCount(StringGrid1);
    if (count <= 0)
        return;
    const int index = std::min(static_cast<int>(row), count - 1);
    // The state change is sent, not posted, so LVN_ITEMCHANGED reaches OnNotify before the call
    // returns and finds the flag set. Without it, moving the selection could post another
    // reselection.
    m_reselecting = true;
    ListView_SetItemState(StringGrid1, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(StringGrid1, index, FALSE);
    m_reselecting = false;
}

void SettingsPanel::ShowQuantities(const std::vector<std::string>& entries, std::size_t selected) {
    SendMessageW(ListBox1, LB_RESETCONTENT, 0, 0);
    for (const std::string& entry : entries)
        SendMessageW(ListBox1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromBig5(entry).c_str()));
    // LB_SETCURSEL sends no LBN_SELCHANGE, so filling the list does not call back into the rules.
    if (!entries.empty())
        SendMessageW(ListBox1, LB_SETCURSEL, selected, 0);
}

void SettingsPanel::ShowCurrentQuantity(const std::string& quantity) {
    SetWindowTextW(LabelQt, WideFromBig5(quantity).c_str());
}

// Refills the whole grid from the rules' rows. The tip goes first, since its cell is about to
// vanish, and drawing stays off until the selection is back, so the grid is not seen half filled.
void SettingsPanel::ShowUnits(std::size_t current) {
    HideCellTip();
    SendMessageW(StringGrid1, WM_SETREDRAW, FALSE, 0);
    // Deleting the rows also takes the selection away; the flag keeps OnNotify from answering that
    // with a reselection. SelectRow sets and clears the flag itself, so it is called after this
    // stretch ends.
    m_reselecting = true;
    ListView_DeleteAllItems(StringGrid1);
    for (std::size_t r = 0; r < m_settings.RowCount(); ++r) {
        const UnitRow& row = m_settings.Row(r);
        for (int column = 0; column < 5; ++column) {
            std::wstring cell = WideFromBig5(row[static_cast<std::size_t>(column)]);
            // Column 0 creates the row and must come first; the other columns can only set text on
            // a row that exists.
            if (column == 0) {
                LVITEMW item{};
                item.mask = LVIF_TEXT;
                item.iItem = static_cast<int>(r);
                item.pszText = cell.data();
                ListView_InsertItem(StringGrid1, &item);
            } else {
                ListView_SetItemText(StringGrid1, static_cast<int>(r), column, cell.data());
            }
        }
    }
    m_reselecting = false;
    SelectRow(current);
    SendMessageW(StringGrid1, WM_SETREDRAW, TRUE, 0);
    // Turning drawing on again does not repaint what changed meanwhile, so the whole grid is
    // invalidated.
    InvalidateRect(StringGrid1, nullptr, TRUE);
}

std::optional<std::size_t> SettingsPanel::SelectedQuantity() const {
    const LRESULT selected = SendMessageW(ListBox1, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR)
        return std::nullopt;
    return static_cast<std::size_t>(selected);
}

// Goes by the selected row, not the focused one. It is empty for a grid without rows, and also
// between a click below the rows and the posted reselection.
std::optional<std::size_t> SettingsPanel::CurrentRow() const {
    const int row = ListView_GetNextItem(StringGrid1, -1, LVNI_SELECTED);
    if (row < 0)
        return std::nullopt;
    return static_cast<std::size_t>(row);
}

void SettingsPanel::FocusGrid() {
    SetFocus(StringGrid1);
}

void SettingsPanel::FocusList() {
    SetFocus(ListBox1);
}

// The tip is a popup of its own and not a child of Panel1, so hiding the panel would leave it
// standing.
void SettingsPanel::Leave(bool changed) {
    HideCellTip();
    ShowWindow(Panel1, SW_HIDE);
    m_window.SettingsLeft(changed);
}

LRESULT CALLBACK SettingsPanel::KeysProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR reference) {
    auto* self = reinterpret_cast<SettingsPanel*>(reference);
    const bool grid = control == self->StringGrid1;
    const HWND buttons = grid ? self->Panel3 : self->Panel2;
    switch (message) {
    case WM_NCDESTROY:
        // The subclass has to come off before the window is gone. The message still goes on to
        // DefSubclassProc so the control can clean up after itself.
        RemoveWindowSubclass(control, KeysProc, 0);
        break;
    case WM_SETFOCUS:
        ShowWindow(buttons, SW_SHOW);
        break;
    case WM_KILLFOCUS: {
        if (grid)
            self->HideCellTip(); // it would stand over the unit editor or a box
        // The buttons go when the focus moves elsewhere in the main window, not when a box or the
        // unit editor opens over it.
        auto* const next = reinterpret_cast<HWND>(wParam);
        // next is null when no window of this thread takes the focus, for example on a switch to
        // another program; the buttons then stay. A move from the list to the grid hides Panel2
        // here, and the grid's own WM_SETFOCUS shows Panel3.
        if (next && GetAncestor(next, GA_ROOT) == GetAncestor(control, GA_ROOT))
            ShowWindow(buttons, SW_HIDE);
        break;
    }
    case WM_GETDLGCODE: {
        // The control's own answer is kept and only Enter is added, so Tab still moves between
        // controls. Otherwise dialog key handling would take Enter for a button and WM_KEYDOWN
        // below would not see it. lParam is null when the question is not about a particular
        // message.
        LRESULT code = DefSubclassProc(control, message, wParam, lParam);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key && (key->message == WM_KEYDOWN || key->message == WM_CHAR) && key->wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN: {
        const rules::SettingsKey key = KeyOf(wParam);
        if (key != rules::SettingsKey::Other) {
            const bool handled = grid ? self->m_settings.StringGrid1KeyDown(key, HeldModifiers())
                                      : self->m_settings.ListBox1KeyDown(key, HeldModifiers());
            if (handled)
                return 0;
        }
        break;
    }
    case WM_CHAR:
        // Enter also produces a character after its key press, '\r' alone or '\n' with Ctrl, even
        // when the key press was handled above. It is swallowed so the control does not treat it
        // as typed text.
        if (wParam == L'\r' || wParam == L'\n')
            return 0;
        break;
    case WM_MOUSEMOVE:
        if (grid)
            self->ShowCellTip(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_MOUSELEAVE:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
        // Scrolling moves the cells from under the tip, which stays at a fixed place on the
        // screen.
        if (grid)
            self->HideCellTip();
        break;
    default:
        break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

// Runs on every mouse move over the grid: finds the cell, measures its text, and shows the tip
// only when the text is cut.
void SettingsPanel::ShowCellTip(POINT at) {
    LVHITTESTINFO hit{};
    hit.pt = at;
    ListView_SubItemHitTest(StringGrid1, &hit);
    if (hit.iItem < 0 || !(hit.flags & LVHT_ONITEM)) {
        HideCellTip();
        return;
    }
    // A request for WM_MOUSELEAVE is used up once the message is sent, so it is renewed on each
    // move, before the early return for an unchanged cell.
    TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, StringGrid1, 0};
    TrackMouseEvent(&leave);
    if (m_tipCell && m_tipCell->first == hit.iItem && m_tipCell->second == hit.iSubItem)
        return;
    HideCellTip();
    wchar_t buffer[1024] = {};
    ListView_GetItemText(StringGrid1, hit.iItem, hit.iSubItem, buffer, 1024);
    std::wstring text = buffer;
    RECT cell{};
    // For column 0, LVIR_BOUNDS would give the rectangle of the whole row, and a cut name would
    // seem to fit; LVIR_LABEL gives the name's own cell.
    ListView_GetSubItemRect(StringGrid1, hit.iItem, hit.iSubItem,
                            hit.iSubItem == 0 ? LVIR_LABEL : LVIR_BOUNDS, &cell);
    const UINT dpi = WindowDpi(StringGrid1);
    const HFONT font = Font({hit.iSubItem == 0 ? Family::Kai : Family::Times, 17}, dpi);
    SIZE extent{};
    // Without a device context the extent stays 0, so the text counts as fitting and a cell of
    // ordinary width gets no tip.
    if (const HDC dc = GetDC(StringGrid1)) {
        const HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(StringGrid1, dc);
    }
    // The grid keeps a margin either side of a cell's text; what does not fit is cut.
    if (extent.cx + Px(12, dpi) <= cell.right - cell.left)
        return;
    m_tipCell = std::pair(hit.iItem, hit.iSubItem);
    // Made on first need and then reused. The main window owns it, so it is destroyed along with
    // that window.
    if (!m_cellTip) {
        m_cellTip = CreateWindowExW(
            WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
            GetAncestor(StringGrid1, GA_ROOT), nullptr, GetModuleHandleW(nullptr), nullptr);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // Clicks go through to the cell beneath.
        tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
        tool.hwnd = StringGrid1;
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(m_cellTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessageW(m_cellTip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The tool is recognised by hwnd and uId together; uId is left at 0 here, at registration and
    // in HideCellTip, and these must agree.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = StringGrid1;
    tool.lpszText = text.data();
    SendMessageW(m_cellTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // Over the cell, as if the cell had grown to show its whole text.
    POINT corner{cell.left, cell.top};
    ClientToScreen(StringGrid1, &corner);
    SendMessageW(m_cellTip, TTM_TRACKPOSITION, 0, MAKELPARAM(corner.x, corner.y));
    // Activated last, so the tip appears with its new font, text and place already set.
    SendMessageW(m_cellTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

// Harmless to call when nothing is shown. Forgetting the cell makes the next mouse move over it
// measure and show the tip afresh.
void SettingsPanel::HideCellTip() {
    m_tipCell.reset();
    if (!m_cellTip)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = StringGrid1;
    SendMessageW(m_cellTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

} // namespace tavrin::win32
