// The Win32 face's key-release step, end to end inside the process: a key released in entry field 1
// of the first page ("長度", 10 units) runs the step through the field's own window procedure, the
// rules and the nine fields it writes. Timed with QueryPerformanceCounter; it reports, never fails.
// Run it on a display (under Wine: xvfb-run wine bench_win32_keyrelease.exe).
#include "rules/TableDocument.h"
#include "win32/Boxes.h"
#include "win32/HelpForm.h"
#include "win32/MainWindow.h"
#include "win32/Text.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Found {
    HWND field = nullptr;
    RECT at{};
};

BOOL CALLBACK FirstField(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    auto* best = reinterpret_cast<Found*>(found);
    RECT at{};
    GetWindowRect(window, &at);
    if (lstrcmpiW(name, L"Edit") == 0 && IsWindowVisible(window) &&
        (!best->field || at.top < best->at.top || (at.top == best->at.top && at.left < best->at.left)))
        *best = {window, at};
    return TRUE;
}

double Microseconds(LONGLONG ticks, LONGLONG frequency) {
    return 1e6 * static_cast<double>(ticks) / static_cast<double>(frequency);
}

} // namespace

// An optional argument gives the number of rounds (5000).
int wmain(int argc, wchar_t** argv) {
    using namespace tavrin::win32;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InitCommonControls();
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"tavrin-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);

    Codec950 codec;
    Boxes boxes;
    tavrin::rules::TableDocument table(Utf8(folder + L"\\Unit.Txt"));
    HelpForm help;
    MainWindow main(table, codec, boxes, help);
    main.CreateWindows();
    ShowWindow(main.Handle(), SW_SHOWNORMAL);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        HandleMessage(message);

    Found found;
    EnumChildWindows(main.Handle(), FirstField, reinterpret_cast<LPARAM>(&found));
    if (!found.field) {
        std::puts("no entry field: is there a display?");
        return 1;
    }
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    const int kRounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5000;
    const int kWarmUp = std::min(200, kRounds);
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(kRounds));
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        SetWindowTextW(found.field, i % 2 ? L"5" : L"50");
        LARGE_INTEGER start{}, end{};
        QueryPerformanceCounter(&start);
        SendMessageW(found.field, WM_KEYUP, '0', 0xC0000001);
        QueryPerformanceCounter(&end);
        if (i >= kWarmUp)
            times.push_back(Microseconds(end.QuadPart - start.QuadPart, frequency.QuadPart));
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (const double t : times)
        sum += t;
    // The step did its work: the field after the next label shows 5 m in millimetres.
    const HWND second = GetWindow(GetWindow(found.field, GW_HWNDNEXT), GW_HWNDNEXT);
    std::printf(
        "key-release step, page 長度 (10 units), %d rounds: median %.1f us, mean %.1f us, p95 %.1f us, "
        "min %.1f us; field 2 shows %s\n",
        kRounds, times[times.size() / 2], sum / static_cast<double>(times.size()),
        times[times.size() * 95 / 100], times.front(), Utf8(WindowText(second)).c_str());
    DestroyWindow(main.Handle());
    DeleteFileW((folder + L"\\Unit.Txt").c_str());
    RemoveDirectoryW(folder.c_str());
    CoUninitialize();
    return 0;
}
