/*
 * Routes owner-draw requests to the button or label painter, registers window classes and reads
 * window text. The functions share no state. A class has to be registered before a window of it is
 * created.
 */
#include "win32/WindowClass.h"

#include "win32/Button.h"
#include "win32/Label.h"
#include "win32/Resources.h"

#include <algorithm>

namespace tavrin::win32 {

bool DrawOwnControl(LPARAM drawItem) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(drawItem);
    if (IsFaceButton(item->hwndItem)) {
        DrawButton(*item);
        return true;
    }
    if (IsFaceLabel(item->hwndItem)) {
        DrawLabel(*item);
        return true;
    }
    return false;
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int background, bool icon) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    // A name already registered in this module keeps its first settings; later arguments are
    // ignored.
    if (GetClassInfoExW(instance, name, &type))
        return;
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows expects the colour index plus one, so index 0 becomes 1 rather than a null brush; -1
    // leaves the brush null.
    if (background >= 0)
        type.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
    if (icon) {
        type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TAVRIN));
        type.hIconSm =
            static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TAVRIN), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    }
    type.lpszClassName = name;
    RegisterClassExW(&type);
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The count includes the terminator, but the result excludes it: "abc" gives length 3, buffer
    // 4, got 3.
    const int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

} // namespace tavrin::win32
