#pragma once

#include "rules/CalculatorPlan.h"

#include <windows.h>

// The Windows services the program uses by name: the start-up mutex, the hand-over to a running
// copy, the calculator, the beep and the decimal symbol of the user's regional settings.
namespace tavrin::win32 {

inline constexpr const wchar_t* kMutexName = L"SingleInstanceProgramHMutex";
inline constexpr const wchar_t* kMainClass = L"TForm1";
inline constexpr const wchar_t* kAppTitle = L"Tavrin";
inline constexpr DWORD kMutexWait = 10000;

// The named start-up mutex, held from the check until the main window exists.
class StartupMutex final {
public:
    StartupMutex() = default;
    StartupMutex(const StartupMutex&) = delete;
    StartupMutex& operator=(const StartupMutex&) = delete;
    ~StartupMutex() { Release(); }

    // Opens (or creates) the mutex and waits for it for at most 10 s. False when another copy held
    // it all that time; true on every other outcome (free, abandoned by a copy that ended, or no mutex).
    bool Acquire();
    // Gives it up and closes it; nothing when it was never opened.
    void Release();

private:
    HANDLE m_handle = nullptr;
    bool m_owned = false;
};

// A running copy's main window ("TForm1", "Tavrin"), hidden ones included, is restored when
// minimised, else brought to the front. True when there was one: this copy then ends.
bool HandOverToRunningCopy();

// Brings another program's window (or one of this program's) to the front, with the keyboard, as
// SetForegroundWindow does on Windows; also under Wine with an X window manager.
void BringToFront(HWND window);

// The calculator launcher: a top-level window titled exactly "小算盤" is restored or brought to the
// front; otherwise Calc.exe is started from the Windows directory, or where it is not there (as on
// current Windows) from the system directory.
rules::CalculatorOutcome LaunchCalculator(HWND from);

// The system's default beep.
void Beep();

// The decimal symbol of the user's regional settings where the program can use it, else ".".
char DecimalSymbol();

} // namespace tavrin::win32
