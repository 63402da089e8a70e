#include "win32/Services.h"

#include "rules/DecimalSymbol.h"
#include "rules/Forms.h"
#include "win32/Text.h"

#include <string>
#include <vector>

namespace tavrin::win32 {

namespace {

std::wstring Directory(UINT (*get)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH] = {};
    const UINT length = get(buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

UINT WindowsDirectory(LPWSTR buffer, UINT size) {
    return GetWindowsDirectoryW(buffer, size);
}

UINT SystemDirectory(LPWSTR buffer, UINT size) {
    return GetSystemDirectoryW(buffer, size);
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool StartProgram(const std::wstring& path) {
    // The whole path is the command line; quoted, so a directory with blanks cannot be misread.
    std::wstring commandLine = path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                        NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool UnderWine() {
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version");
    }();
    return wine;
}

} // namespace

void BringToFront(HWND window) {
    const bool alreadyInFront = GetForegroundWindow() == window;
    SetForegroundWindow(window);
    // Wine (8) makes the window Windows' foreground window but says nothing to an X window manager, so
    // on X the window stays covered and the keys go elsewhere. A window mapped again is one the window
    // manager raises and focuses, so Wine's own hide and show (posted, in order, to the window's
    // thread) tell it. A minimised window needs none of this: restoring it maps it.
    if (UnderWine() && !alreadyInFront && IsWindowVisible(window) && !IsIconic(window)) {
        ShowWindowAsync(window, SW_HIDE);
        ShowWindowAsync(window, SW_SHOW);
    }
}

bool StartupMutex::Acquire() {
    m_handle = CreateMutexW(nullptr, FALSE, kMutexName);
    const DWORD waited = m_handle ? WaitForSingleObject(m_handle, kMutexWait) : WAIT_FAILED;
    if (waited == WAIT_TIMEOUT)
        return false;
    m_owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    return true;
}

void StartupMutex::Release() {
    if (!m_handle)
        return;
    if (m_owned)
        ReleaseMutex(m_handle);
    CloseHandle(m_handle);
    m_handle = nullptr;
    m_owned = false;
}

bool HandOverToRunningCopy() {
    const HWND found = FindWindowW(kMainClass, kAppTitle);
    if (!found)
        return false;
    // The running copy's main window stands for it in the task bar; an owner, where it has one, is
    // the window that does.
    HWND target = GetWindow(found, GW_OWNER);
    if (!target)
        target = found;
    DWORD process = 0;
    GetWindowThreadProcessId(target, &process);
    // This copy was just started by the user, so it may give the foreground away; the running copy may
    // then take it for itself too.
    AllowSetForegroundWindow(process);
    if (IsIconic(target)) {
        ShowWindow(target, SW_SHOWNORMAL);
        return true;
    }
    // A box or dialog the running copy has open over its window comes to the front with the window
    // under it: the window first, so the dialog ends on top with the keyboard.
    const HWND popup = GetLastActivePopup(target);
    const bool dialog = popup && popup != target && IsWindowVisible(popup) && IsWindowEnabled(popup);
    if (dialog)
        BringToFront(target);
    BringToFront(dialog ? popup : target);
    return true;
}

rules::CalculatorOutcome LaunchCalculator(HWND from) {
    std::vector<rules::TopLevelWindow> windows;
    for (HWND window = GetWindow(from, GW_HWNDFIRST); window; window = GetWindow(window, GW_HWNDNEXT)) {
        wchar_t title[256] = {};
        const int length = GetWindowTextW(window, title, 255);
        windows.push_back({reinterpret_cast<std::uintptr_t>(window),
                           length > 0 ? Utf8({title, static_cast<std::size_t>(length)}) : std::string(),
                           IsIconic(window) != FALSE});
    }
    const std::string calc = "\\Calc.exe";
    const std::vector<std::string> programs{Utf8(Directory(WindowsDirectory)) + calc,
                                            Utf8(Directory(SystemDirectory)) + calc};
    const rules::CalculatorPlan plan = rules::PlanCalculator(
        windows, {std::string(rules::forms::kCalculatorCaption)}, programs,
        [](const std::string& program) { return IsFile(Wide(program)) ? program : std::string(); });
    auto* const window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(plan.window));
    switch (plan.step) {
    case rules::CalculatorPlan::Step::Restore:
        ShowWindow(window, SW_SHOWNORMAL);
        return rules::CalculatorOutcome::Restored;
    case rules::CalculatorPlan::Step::Raise:
        BringToFront(window);
        return rules::CalculatorOutcome::Raised;
    case rules::CalculatorPlan::Step::Start:
        return StartProgram(Wide(plan.program)) ? rules::CalculatorOutcome::Started
                                                : rules::CalculatorOutcome::NotStarted;
    case rules::CalculatorPlan::Step::Nothing:
        break;
    }
    return rules::CalculatorOutcome::NotStarted;
}

void Beep() {
    MessageBeep(MB_OK);
}

char DecimalSymbol() {
    wchar_t symbol[8] = {};
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
    std::u16string setting;
    for (int i = 0; i + 1 < length; ++i)
        setting += static_cast<char16_t>(symbol[i]);
    return rules::UsableDecimalSymbol(setting);
}

} // namespace tavrin::win32
