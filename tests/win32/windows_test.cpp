// The Windows face's windows in the test's own process, on a real (virtual) display under Wine: the
// main window, its settings panel, the unit editor and the help window, sent the messages a user's
// keys, clicks and edit menu send, and read back as a screen reader and the user see them.
#include "rules/HelpText.h"
#include "rules/Messages.h"
#include "rules/TableDocument.h"
#include "win32/HelpForm.h"
#include "win32/MainWindow.h"
#include "win32/Text.h"
#include "win32/Ui.h"
#include "win32/UnitData.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace win32 = tavrin::win32;
namespace rules = tavrin::rules;
using win32::WindowText;

// ---- The program's windows -------------------------------------------------------------------------

// The boxes and the beep, recorded instead of shown; a confirmation is answered Yes.
class RecordedBoxes final : public rules::Dialogs {
public:
    void Beep() override { ++beeps; }
    void Message(const std::string& text) override { messages.push_back(text); }
    void ErrorBox(const std::string& message) override { errors.push_back(message); }
    bool Confirm(const std::string&) override { return true; }
    std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }

    int beeps = 0;
    std::vector<std::string> messages;
    std::vector<std::string> errors;
};

// A folder of the test's own, where the program reads or writes Unit.Txt.
class TempFolder final {
public:
    TempFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_path = std::filesystem::path(temp) / (L"tavrin-windows-" + std::to_wstring(GetCurrentProcessId()) +
                                                L"-" + std::to_wstring(++s_count));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    // The path of Unit.Txt in the folder, in UTF-8 as the table document takes it.
    std::string UnitFile() const {
        const std::u8string name = (m_path / "Unit.Txt").u8string();
        return {name.begin(), name.end()};
    }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

// Runs what is waiting in the thread's queue, as the program's loop does.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT)
            win32::HandleMessage(message);
    }
}

void Press(HWND button);
HWND Named(HWND top, const std::wstring& text);
std::vector<HWND> Shown(HWND top, const std::wstring& type);

// The program's lasting windows as start-up makes them, the main window shown and active.
struct Program {
    explicit Program(std::function<void(const std::filesystem::path&)> prepare = {}) {
        if (prepare)
            prepare(folder.Path());
        main.SetDecimal('.');
        main.SetUnitQuery(&unitData);
        main.CreateWindows();
        unitData.CreateWindows(main.Handle());
        help.CreateWindows(main.Handle());
        ShowWindow(main.Handle(), SW_SHOWNORMAL);
        SetForegroundWindow(main.Handle());
        Pump();
    }

    // Settings mode, entered by its toolbar button; the unit grid.
    HWND EnterSettings() {
        Press(Named(main.Handle(), L"設定"));
        return Shown(main.Handle(), WC_LISTVIEWW).at(0);
    }

    TempFolder folder;
    win32::Codec950 codec;
    RecordedBoxes boxes;
    rules::TableDocument table{folder.UnitFile()};
    win32::HelpForm help;
    win32::MainWindow main{table, codec, boxes, help};
    win32::UnitData unitData{codec, boxes, [this] { return main.Decimal(); }};
};

// ---- Reading the windows ---------------------------------------------------------------------------

BOOL CALLBACK Collect(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Every control of a window, in the order screen readers walk them.
std::vector<HWND> Controls(HWND top) {
    std::vector<HWND> controls;
    EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

bool Visible(HWND window) {
    return IsWindowVisible(window) != FALSE;
}

// The visible controls of a class, top to bottom and left to right on the screen.
std::vector<HWND> Shown(HWND top, const std::wstring& type) {
    std::vector<HWND> found;
    for (const HWND control : Controls(top)) {
        if (Visible(control) &&
            CompareStringOrdinal(ClassOf(control).c_str(), -1, type.c_str(), -1, TRUE) == CSTR_EQUAL)
            found.push_back(control);
    }
    std::stable_sort(found.begin(), found.end(), [](HWND a, HWND b) {
        RECT ra{}, rb{};
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    return found;
}

HWND Field(HWND top, int n) {
    const std::vector<HWND> fields = Shown(top, L"Edit");
    return n >= 1 && static_cast<std::size_t>(n) <= fields.size() ? fields[static_cast<std::size_t>(n - 1)]
                                                                  : nullptr;
}

std::vector<std::wstring> FieldTexts(HWND top) {
    std::vector<std::wstring> texts;
    for (const HWND field : Shown(top, L"Edit"))
        texts.push_back(WindowText(field));
    return texts;
}

// The control of that text, visible or not (the first, in screen reader order).
HWND Named(HWND top, const std::wstring& text) {
    for (const HWND control : Controls(top)) {
        if (WindowText(control) == text)
            return control;
    }
    return nullptr;
}

std::pair<int, int> Selection(HWND field) {
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

// What a screen reader announces for a control: the name of its accessible object.
std::wstring AccessibleName(HWND control) {
    IAccessible* accessible = nullptr;
    // The interface's identifier from its declaration: oleacc's import library has IID_IAccessible as
    // a function stub, not as the identifier's bytes.
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))))
        return {};
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring text;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name)
        text.assign(name, SysStringLen(name));
    SysFreeString(name);
    accessible->Release();
    return text;
}

// ---- What a user does ------------------------------------------------------------------------------

// A key as the system delivers it to the focused control: down, its character, up.
void Key(HWND to, UINT key, wchar_t character = 0) {
    SendMessageW(to, WM_KEYDOWN, key, 1);
    if (character)
        SendMessageW(to, WM_CHAR, character, 1);
    SendMessageW(to, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void Type(HWND to, std::wstring_view text) {
    for (const wchar_t c : text) {
        const UINT key = c == L'.'                ? VK_OEM_PERIOD
                         : c == L'-'              ? VK_OEM_MINUS
                         : c >= L'a' && c <= L'z' ? static_cast<UINT>(c - L'a' + L'A')
                                                  : static_cast<UINT>(c);
        Key(to, key, c);
    }
}

void SelectAllAndType(HWND field, std::wstring_view text) {
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
    Type(field, text);
}

// A click on a face-drawn button: the command its container receives.
void Press(HWND button) {
    ASSERT_NE(button, nullptr);
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// A click on a tab: the notifications the tab control sends around the change.
void ChoosePage(HWND main, int index) {
    const HWND tabs = Shown(main, WC_TABCONTROLW).at(0);
    NMHDR header{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), static_cast<UINT>(TCN_SELCHANGING)};
    SendMessageW(main, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    TabCtrl_SetCurSel(tabs, index);
    header.code = static_cast<UINT>(TCN_SELCHANGE);
    SendMessageW(main, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// Steps run inside the modal loops that an action opens, one step per loop, as the user acts in a
// window that waits for them. A loop still open when its steps have run out is closed after a while,
// and the test fails, so a window left open never hangs the run.
class DuringModal final {
public:
    explicit DuringModal(std::deque<std::function<void()>> steps) : m_steps(std::move(steps)) {
        WNDCLASSW type{};
        type.lpfnWndProc = Proc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"TavrinTestSteps";
        RegisterClassW(&type);
        m_window = CreateWindowExW(0, L"TavrinTestSteps", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   type.hInstance, nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        PostMessageW(m_window, kStep, 0, 0);
        SetTimer(m_window, 1, kPatience, nullptr);
    }
    ~DuringModal() {
        DestroyWindow(m_window);
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " step(s) found no window to act in";
    }
    DuringModal(const DuringModal&) = delete;
    DuringModal& operator=(const DuringModal&) = delete;

private:
    static constexpr UINT kStep = WM_APP + 7;
    static constexpr UINT kPatience = 30000; // ms a modal window may stay open after a step

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<DuringModal*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == kStep && !self->m_steps.empty()) {
            const std::function<void()> step = std::move(self->m_steps.front());
            self->m_steps.pop_front();
            // Queued now, so it waits for the loop of the window this step opens next.
            if (!self->m_steps.empty())
                PostMessageW(window, kStep, 0, 0);
            SetTimer(window, 1, kPatience, nullptr);
            step();
            return 0;
        }
        if (self && message == WM_TIMER) {
            ADD_FAILURE() << "a modal window was still open";
            PostMessageW(GetActiveWindow(), WM_CLOSE, 0, 0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    std::deque<std::function<void()>> m_steps;
    HWND m_window = nullptr;
};

// What the program's entry sets up before any window: COM (for the accessibility annotations) and
// the common controls.
class ProgramEnvironment final : public testing::Environment {
public:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                            ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                                ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
    }
    void TearDown() override { CoUninitialize(); }
};
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new ProgramEnvironment);

class Windows : public testing::Test {
protected:
    void TearDown() override { Pump(); }
};

// ---- Conversion pages ------------------------------------------------------------------------------

TEST_F(Windows, TypingConvertsAndRefusesAsTheRulesSay) {
    Program program;
    const HWND main = program.main.Handle();
    const HWND metre = Field(main, 1);
    EXPECT_EQ(GetFocus(), metre);
    EXPECT_EQ(FieldTexts(main).at(1), L"1000");
    Type(metre, L"5");
    EXPECT_EQ(FieldTexts(main).at(1), L"5000");
    Type(metre, L"x");
    EXPECT_EQ(WindowText(metre), L"5");
    EXPECT_EQ(Selection(metre), std::make_pair(1, 1));
    EXPECT_EQ(program.boxes.beeps, 1);
}

// Text that reaches a field with no key release after it (the edit menu's Undo, Cut and Delete, a
// paste, another program's message) meets the same rules as typing: the page never keeps a value its
// rules refuse, nor values that disagree.
struct Change {
    const char* name;
    int page;                  // 0 length, 2 temperature
    const wchar_t* typed;      // into field 1 over its whole text, then Home and this prefix
    const wchar_t* prefix;     //
    std::pair<int, int> range; // then selected
    UINT message;
    std::vector<std::wstring> fields; // the page afterwards
    int beeps;                        // beeps of the change itself
    std::optional<int> caret;         // where a refused change leaves the caret
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

class TextWithoutKey : public Windows, public testing::WithParamInterface<Change> {};

TEST_P(TextWithoutKey, MeetsTheFieldRules) {
    const Change& change = GetParam();
    Program program;
    const HWND main = program.main.Handle();
    ChoosePage(main, change.page);
    const HWND field = Field(main, 1);
    SelectAllAndType(field, change.typed);
    if (*change.prefix) {
        Key(field, VK_HOME);
        Type(field, change.prefix);
    }
    SendMessageW(field, EM_SETSEL, static_cast<WPARAM>(change.range.first), change.range.second);
    const int before = program.boxes.beeps;
    SendMessageW(field, change.message, 0, 0);
    const std::vector<std::wstring> texts = FieldTexts(main);
    EXPECT_EQ(
        std::vector<std::wstring>(texts.begin(), texts.begin() + static_cast<long>(change.fields.size())),
        change.fields);
    EXPECT_EQ(program.boxes.beeps - before, change.beeps);
    if (change.caret) {
        EXPECT_EQ(Selection(field), std::make_pair(*change.caret, *change.caret));
    }
    EXPECT_TRUE(program.boxes.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TextWithoutKey,
    testing::Values(
        // Undo puts back the text before the typing, and the page converts it.
        Change{"Undo", 0, L"12", L"", {2, 2}, WM_UNDO, {L"1", L"1000", L"100"}, 0, {}},
        Change{"EmUndo", 0, L"12", L"", {2, 2}, EM_UNDO, {L"1", L"1000", L"100"}, 0, {}},
        // Deleting the point of -273.15 ℃ would go below the minimum: refused, as a key would be.
        Change{
            "ClearBelowMinimum", 2, L"273.15", L"-", {4, 5}, WM_CLEAR, {L"-273.15", L"-459.67", L"0"}, 1, 4},
        Change{"ClearDigit", 2, L"273.15", L"", {0, 1}, WM_CLEAR, {L"73.15", L"163.67", L"346.3"}, 0, {}},
        // Cutting everything empties every field of the page, with the beep of an empty field.
        Change{"CutAll", 0, L"7", L"", {0, -1}, WM_CUT, {L"", L"", L""}, 1, {}},
        // Nothing selected: nothing changes, nothing is checked.
        Change{"ClearNothing", 0, L"7", L"", {1, 1}, WM_CLEAR, {L"7", L"7000", L"700"}, 0, {}}),
    [](const testing::TestParamInfo<Change>& test) { return std::string(test.param.name); });

TEST_F(Windows, PastedTextIsCheckedAsTyped) {
    Program program;
    const HWND main = program.main.Handle();
    const HWND metre = Field(main, 1);
    const auto paste = [&](const std::wstring& clipboard) {
        ASSERT_TRUE(OpenClipboard(main));
        EmptyClipboard();
        const std::size_t bytes = (clipboard.size() + 1) * sizeof(wchar_t);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(memory), clipboard.c_str(), bytes);
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        SendMessageW(metre, EM_SETSEL, 0, -1);
        SendMessageW(metre, WM_PASTE, 0, 0);
    };
    paste(L"2.5\t\r\n");
    EXPECT_EQ(FieldTexts(main).at(0), L"2.5");
    EXPECT_EQ(FieldTexts(main).at(1), L"2500");
    paste(L"abc");
    EXPECT_EQ(FieldTexts(main).at(0), L"2.5");
    EXPECT_EQ(program.boxes.beeps, 1);
    // Longer than typing may make it: refused whole, never cut into another number.
    paste(L"12345678901234567890");
    EXPECT_EQ(FieldTexts(main).at(0), L"2.5");
    EXPECT_EQ(FieldTexts(main).at(1), L"2500");
}

// ---- What the main window shows without pages ------------------------------------------------------

struct NoPages {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    std::string_view note;
    bool error;
};

void PrintTo(const NoPages& case_, std::ostream* out) {
    *out << case_.name;
}

class WithoutPages : public Windows, public testing::WithParamInterface<NoPages> {};

TEST_P(WithoutPages, TheNoteSaysWhy) {
    Program program(GetParam().prepare);
    const HWND note = Named(program.main.Handle(), win32::Wide(GetParam().note));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(Visible(note));
    EXPECT_EQ(program.boxes.errors.size(), GetParam().error ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WithoutPages,
    testing::Values(NoPages{"UnitFileAFolder",
                            [](const std::filesystem::path& folder) {
                                std::filesystem::create_directory(folder / "Unit.Txt");
                            },
                            rules::messages::kLoadFailed, true},
                    NoPages{"EmptyTable",
                            [](const std::filesystem::path& folder) { std::ofstream(folder / "Unit.Txt"); },
                            rules::messages::kNoQuantity, false}),
    [](const testing::TestParamInfo<NoPages>& test) { return std::string(test.param.name); });

// ---- Settings mode and the unit editor -------------------------------------------------------------

TEST_F(Windows, SettingsModeNamesItsListAndGridForScreenReaders) {
    Program program;
    const HWND main = program.main.Handle();
    const HWND grid = program.EnterSettings();
    const HWND list = Shown(main, L"ListBox").at(0);
    EXPECT_EQ(GetFocus(), grid);
    EXPECT_EQ(AccessibleName(list), L"量別");
    EXPECT_EQ(AccessibleName(grid), L"單位");
    // Every button shown is named too, the picture-only ones by their hint's base text.
    for (const HWND button : Shown(main, L"Button"))
        EXPECT_EQ(AccessibleName(button), WindowText(button)) << "the button " << GetDlgCtrlID(button);
    EXPECT_EQ(AccessibleName(Named(main, L"加入一個單位")), L"加入一個單位");
}

TEST_F(Windows, UnitEditorFieldsMeetTheirRulesWhateverBringsTheText) {
    Program program;
    const HWND main = program.main.Handle();
    const HWND grid = program.EnterSettings();
    const HWND editor = program.unitData.Handle();
    DuringModal steps({[&] {
        const HWND offset = Field(editor, 3);
        SetFocus(offset);
        Key(offset, VK_END);
        Type(offset, L"5");
        Key(offset, VK_HOME);
        Type(offset, L"-");
        EXPECT_EQ(WindowText(offset), L"-05");
        // Cutting the digits leaves "-", no number: the field goes back to what it had.
        SendMessageW(offset, EM_SETSEL, 1, -1);
        SendMessageW(offset, WM_CUT, 0, 0);
        EXPECT_EQ(WindowText(offset), L"-05");
        EXPECT_EQ(program.boxes.beeps, 1);
        Key(offset, VK_ESCAPE);
    }});
    Press(Named(main, L"修正單位設定"));
    EXPECT_FALSE(Visible(editor));
    EXPECT_EQ(GetFocus(), grid);
}

TEST_F(Windows, UnitEditorTakesTypingInItsNameFieldAtEveryShowing) {
    Program program;
    const HWND main = program.main.Handle();
    program.EnterSettings();
    const HWND editor = program.unitData.Handle();
    const HWND escHint = Named(editor, L"按'Esc'鍵放棄輸入");
    const auto ready = [&] {
        EXPECT_TRUE(Visible(editor));
        EXPECT_EQ(GetFocus(), Field(editor, 1));
        EXPECT_TRUE(Visible(escHint));
    };
    DuringModal steps({[&] {
                           ready();
                           Type(GetFocus(), L"first");
                           Press(Named(editor, L"確  定"));
                       },
                       [&] {
                           // Adding units shows the dialog again at once.
                           ready();
                           // A window manager may activate it only now, after another window had
                           // the activation for a moment.
                           const HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                                              10, 10, nullptr, nullptr, nullptr, nullptr);
                           SetForegroundWindow(other);
                           EXPECT_FALSE(Visible(escHint));
                           SetForegroundWindow(editor);
                           DestroyWindow(other);
                           ready();
                           Type(GetFocus(), L"second");
                           EXPECT_EQ(WindowText(Field(editor, 1)), L"second");
                           Key(GetFocus(), VK_ESCAPE);
                       }});
    Press(Named(main, L"加入一個單位"));
    EXPECT_FALSE(Visible(editor));
    EXPECT_EQ(program.table.Working().Line(10), "\xaa\xf8\xab\xd7,first,1,0,9.99999E99,0");
}

// ---- Help window -----------------------------------------------------------------------------------

TEST_F(Windows, HelpShowsEveryLineOfItsTextFromTheFirst) {
    Program program;
    const HWND main = program.main.Handle();
    const HWND grid = program.EnterSettings();
    const HWND help = program.help.Handle();
    DuringModal steps({[&] {
        EXPECT_TRUE(Visible(help));
        EXPECT_EQ(WindowText(help), L"設定說明");
        const std::vector<std::string>& lines = rules::HelpLines();
        std::wstring expected;
        for (std::size_t i = 0; i < lines.size(); ++i)
            expected += (i ? L"\r\n" : L"") + win32::Wide(lines[i]);
        const HWND memo = Named(help, expected);
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(Visible(memo));
        EXPECT_EQ(lines.size(), 23u);
        EXPECT_EQ(WindowText(memo).substr(0, 2), L"\r\n");
        Press(Named(help, L"退  出"));
    }});
    Press(Named(main, L"設定說明"));
    EXPECT_FALSE(Visible(help));
    EXPECT_EQ(GetFocus(), grid);
}

} // namespace
