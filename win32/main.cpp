#include "core/UnitFile.h"
#include "rules/StartUpSequence.h"
#include "rules/TableDocument.h"
#include "win32/Boxes.h"
#include "win32/HelpForm.h"
#include "win32/MainWindow.h"
#include "win32/Services.h"
#include "win32/Text.h"
#include "win32/UnitData.h"
#include "win32/Welcome.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <chrono>
#include <memory>

namespace tavrin::win32 {

namespace {

// The program: its table, its windows, and the start-up sequence's steps on Windows.
class Program final : public rules::StartUpSteps {
public:
    Program()
        : m_main(m_table, m_codec, m_boxes, m_help),
          m_unitData(m_codec, m_boxes, [this] { return m_main.Decimal(); }) {}

    void ShowSplash() override {
        const std::string credit = rules::AssembleCredit(rules::kCreditPart1, rules::kCreditPart2);
        m_splash.Show(WideFromBig5(credit));
    }
    void SetApplicationTitle() override {}
    void CheckPrevInstance() override {
        if (!m_mutex.Acquire())
            ExitProcess(0);
        if (HandOverToRunningCopy())
            ExitProcess(0);
    }
    void CreateWindows() override {
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                            ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                                ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        m_main.SetDecimal(DecimalSymbol());
        m_main.SetUnitQuery(&m_unitData);
        m_main.CreateWindows();
        m_unitData.CreateWindows(m_main.Handle());
        m_help.CreateWindows(m_main.Handle());
    }
    void ClosingSteps() override { m_mutex.Release(); }
    void FillAbout() override {
        m_help.SetAbout(m_splash.Title(), m_splash.Version(), m_splash.Credit(), m_splash.Contact());
    }
    void DestroySplash() override { m_splash.Destroy(); }
    void Run() override {
        ShowWindow(m_main.Handle(), SW_SHOWNORMAL);
        SetForegroundWindow(m_main.Handle());
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            HandleMessage(message);
    }
    void ApplicationError(const std::exception* error) override {
        m_splash.Destroy();
        m_mutex.Release();
        MessageBoxW(nullptr, BoxText(Wide(rules::ApplicationErrorText(error, m_codec))).c_str(),
                    Wide(rules::kApplicationErrorTitle).c_str(), MB_OK | MB_ICONSTOP);
    }

    // Keys the windows take before the controls do.
    bool KeyFilter(const MSG& message) {
        if (m_main.Handle()) {
            m_main.KeyWentDown(message);
            if (m_main.PageKey(message))
                return true;
        }
        if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) && message.hwnd &&
            GetAncestor(message.hwnd, GA_ROOT) == m_unitData.Handle()) {
            wchar_t name[16] = {};
            GetClassNameW(message.hwnd, name, 16);
            if (lstrcmpiW(name, L"Edit") != 0)
                m_unitData.KeyDownElsewhere();
        }
        return false;
    }

private:
    Codec950 m_codec;
    Boxes m_boxes;
    // Unit.Txt of the working folder, which the shortcut or Explorer chooses.
    rules::TableDocument m_table{kUnitFileName};
    StartupMutex m_mutex;
    Welcome m_splash;
    HelpForm m_help;
    MainWindow m_main;
    UnitData m_unitData;
};

Program* g_program = nullptr;

// The program is started in the folder of the table it edits, which anyone may have filled: the
// libraries it loads come from System32 alone, never from there nor from beside the program. Those it
// loads later (linked for delayed loading, COM's) then follow this. Windows 7 has it only with its
// update KB2533623; without, at least the working folder is taken out of the search.
void LoadLibrariesFromSystemOnly() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto set = reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (!set || !set(LOAD_LIBRARY_SEARCH_SYSTEM32))
        SetDllDirectoryW(L"");
}

} // namespace

} // namespace tavrin::win32

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace tavrin::win32;
    LoadLibrariesFromSystemOnly();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto program = std::make_unique<Program>();
    g_program = program.get();
    SetKeyFilter([](const MSG& message) { return g_program->KeyFilter(message); });
    tavrin::rules::SteadyClock clock;
    const int code = tavrin::rules::RunStartUp(*program, clock);
    SetKeyFilter(nullptr);
    g_program = nullptr;
    program.reset();
    CoUninitialize();
    return code;
}
