// Reads a running program's windows the way a screen reader or a test sees them: every window's
// class, state, place and text (WM_GETTEXT), and which one has the keyboard focus. UTF-8 on stdout.
//   probe windows                  top-level windows; the foreground one reads as focused
//   probe controls CLASS TITLE     the children of the first top-level window of that class and title
//   probe fonts                    the font families the system offers
//   probe calculator [minimised]   shows a window titled as the system calculator until it is closed
//   probe defaults                 the built-in unit table's bytes, as the program writes them
//   probe clipboard TEXT           puts TEXT on the clipboard, as another program's copy does
// Copied under the name Calc.exe it stands for the system calculator when started without arguments.
#include "core/DefaultTable.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

void Write(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

// Tabs and line ends inside a text would break the line format.
std::string Escaped(const std::wstring& text) {
    std::string out;
    for (const char c : Utf8(text)) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A window whose thread does not answer within 2 s reads as empty, so a busy program cannot hang the
// test that asks.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 2000, &got))
        return {};
    text.resize(std::min<std::size_t>(got, length));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// hwnd, parent, class, visible, enabled, focused, minimised, x, y, width, height (screen), client
// width, client height, text
void Describe(HWND window, HWND focus) {
    RECT box{};
    GetWindowRect(window, &box);
    RECT client{};
    GetClientRect(window, &client);
    char head[256];
    std::snprintf(head, sizeof head, "%llu\t%llu\t",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetParent(window))));
    char tail[200];
    std::snprintf(tail, sizeof tail, "\t%d\t%d\t%d\t%d\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t",
                  IsWindowVisible(window) ? 1 : 0, IsWindowEnabled(window) ? 1 : 0, window == focus ? 1 : 0,
                  IsIconic(window) ? 1 : 0, box.left, box.top, box.right - box.left, box.bottom - box.top,
                  client.right, client.bottom);
    Write(head + Escaped(ClassOf(window)) + tail + Escaped(TextOf(window)) + "\n");
}

BOOL CALLBACK DescribeChild(HWND window, LPARAM focus) {
    Describe(window, reinterpret_cast<HWND>(focus));
    return TRUE;
}

BOOL CALLBACK DescribeTop(HWND window, LPARAM foreground) {
    Describe(window, reinterpret_cast<HWND>(foreground));
    return TRUE;
}

LRESULT CALLBACK CalculatorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int ShowCalculator(bool minimised) {
    WNDCLASSW type{};
    type.lpfnWndProc = CalculatorProc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"ProbeCalculator";
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&type);
    const HWND window = CreateWindowExW(0, L"ProbeCalculator", L"小算盤", WS_OVERLAPPEDWINDOW, 40, 40, 240,
                                        160, nullptr, nullptr, type.hInstance, nullptr);
    ShowWindow(window, minimised ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    Write("ready\n");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM) {
    Write(Utf8(font->lfFaceName) + "\n");
    return 1;
}

int SetClipboard(const std::wstring& text) {
    if (!OpenClipboard(nullptr))
        return 3;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool set = false;
    if (memory) {
        if (void* chars = GlobalLock(memory)) {
            std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(chars));
            GlobalUnlock(memory);
            set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (!set)
            GlobalFree(memory);
    }
    CloseClipboard();
    return set ? 0 : 3;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring self = argc > 0 ? argv[0] : L"";
    const bool calc = self.size() >= 8 && CompareStringOrdinal(self.c_str() + self.size() - 8, 8, L"Calc.exe",
                                                               8, TRUE) == CSTR_EQUAL;
    const std::wstring command = argc > 1 ? argv[1] : calc ? L"calculator" : L"";
    if (command == L"windows") {
        EnumWindows(DescribeTop, reinterpret_cast<LPARAM>(GetForegroundWindow()));
        return 0;
    }
    if (command == L"controls" && argc > 3) {
        const HWND top = FindWindowW(argv[2], argv[3]);
        if (!top)
            return 2;
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &thread);
        Describe(top, thread.hwndFocus);
        EnumChildWindows(top, DescribeChild, reinterpret_cast<LPARAM>(thread.hwndFocus));
        return 0;
    }
    if (command == L"fonts") {
        const HDC screen = GetDC(nullptr);
        LOGFONTW any{};
        any.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(screen, &any, CollectFace, 0, 0);
        ReleaseDC(nullptr, screen);
        return 0;
    }
    if (command == L"defaults") {
        Write(tavrin::DefaultTableText());
        return 0;
    }
    if (command == L"calculator")
        return ShowCalculator(argc > 2 && std::wstring(argv[2]) == L"minimised");
    if (command == L"clipboard" && argc > 2)
        return SetClipboard(argv[2]);
    Write("usage: probe windows | controls CLASS TITLE | fonts | calculator [minimised] | defaults | "
          "clipboard TEXT\n");
    return 1;
}
