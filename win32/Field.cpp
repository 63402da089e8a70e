#include "win32/Field.h"

#include "rules/EntryProtocol.h"
#include "win32/Services.h"
#include "win32/Text.h"
#include "win32/Ui.h"

#include <commctrl.h>
#include <imm.h>

#include <optional>
#include <string>
#include <utility>

namespace tavrin::win32 {

namespace {

struct FieldData {
    FieldEvents* events;
    FieldOptions options;
    // A key of the field's own is being handled: its release checks what it did.
    bool inKey = false;
};

// Sets a flag for as long as it lives, and puts back what it held.
class Holding final {
public:
    Holding(bool& flag, bool value) : m_flag(flag), m_old(std::exchange(flag, value)) {}
    ~Holding() { m_flag = m_old; }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

// Text changed without a key (a paste, the edit menu's Undo, Cut and Delete, an input method, another
// program's message) meets the field's rules as a typed key does: the caret is taken before the
// change, the text checked after it. No key release follows such a change, so without this a field
// could keep text its rules refuse, or its page values that disagree. A change made while a key of
// the field is handled (Ctrl+Z, Ctrl+X, Ctrl+V) is checked by that key's release.
template <typename Change> LRESULT WithoutKey(HWND field, const FieldData& data, Change change) {
    if (data.inKey)
        return change();
    // The edit menu gives the field the focus before it acts; another program's message may not, and
    // the field's memory is taken when it is entered.
    if (GetFocus() != field)
        SetFocus(field);
    const std::wstring before = WindowText(field);
    data.events->FieldInserting(data.options.number);
    const LRESULT result = change();
    if (WindowText(field) != before)
        data.events->FieldTextArrived(data.options.number);
    return result;
}

std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner))
        return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// How many characters typing may still add, the selection typed over.
std::size_t Room(HWND field, std::size_t limit) {
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const auto length = static_cast<std::size_t>(GetWindowTextLengthW(field));
    return rules::TypedRoom(limit, length, end - start);
}

void Paste(HWND field, const FieldData& data) {
    const std::optional<std::string> pasted =
        rules::PastedText(Utf8(ClipboardText(field)), Room(field, data.options.limit));
    if (!pasted) {
        Beep(); // refused whole: cut, it would be another number
        return;
    }
    const std::wstring text = Wide(*pasted);
    if (text.empty())
        return;
    WithoutKey(field, data, [&] {
        return SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    });
}

// An input method's result goes in whole or not at all, as a paste does.
bool CommitFits(HWND field, const FieldOptions& options) {
    if (options.limit == 0)
        return true;
    const HIMC context = ImmGetContext(field);
    if (!context)
        return true;
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    ImmReleaseContext(field, context);
    return bytes <= 0 || static_cast<std::size_t>(bytes) / sizeof(wchar_t) <= Room(field, options.limit);
}

LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR reference) {
    auto* data = reinterpret_cast<FieldData*>(reference);
    const int n = data->options.number;
    switch (message) {
    case WM_NCDESTROY:
        RemoveWindowSubclass(field, FieldProc, 0);
        delete data;
        return DefSubclassProc(field, message, wParam, lParam);
    case WM_SETFOCUS: {
        const LRESULT result = DefSubclassProc(field, message, wParam, lParam);
        // Tab: the dialog manager selects the text right after the focus moves; the enter step
        // is to see it selected already.
        if (GetKeyState(VK_TAB) < 0)
            SelectAll(field);
        data->events->FieldEntered(n);
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = DefSubclassProc(field, message, wParam, lParam);
        data->events->FieldLeft(n);
        return result;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        data->events->FieldKeyDown(n, wParam);
        const Holding key(data->inKey, true);
        return DefSubclassProc(field, message, wParam, lParam);
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const LRESULT result = DefSubclassProc(field, message, wParam, lParam);
        data->events->FieldKeyUp(n, wParam);
        return result;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        // Enter and Esc are keys here, never characters (a single-line edit would beep at them).
        if (message == WM_CHAR && (wParam == L'\r' || wParam == L'\n' || wParam == 0x1B))
            return 0;
        const Holding key(data->inKey, true);
        return DefSubclassProc(field, message, wParam, lParam);
    }
    case WM_CONTEXTMENU: {
        // What the menu does comes after its own keys and clicks: no release of the field's follows.
        const Holding menu(data->inKey, false);
        return DefSubclassProc(field, message, wParam, lParam);
    }
    case WM_PASTE:
        Paste(field, *data);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
    case WM_CUT:
    case WM_CLEAR:
        return WithoutKey(field, *data, [&] { return DefSubclassProc(field, message, wParam, lParam); });
    case WM_IME_COMPOSITION:
        if (!(lParam & GCS_RESULTSTR))
            break;
        if (!CommitFits(field, data->options)) {
            Beep(); // the edit control would cut it
            return 0;
        }
        return WithoutKey(field, *data, [&] { return DefSubclassProc(field, message, wParam, lParam); });
    case WM_GETDLGCODE: {
        LRESULT code = DefSubclassProc(field, message, wParam, lParam);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (data->options.wantsEnterEsc && key && (key->message == WM_KEYDOWN || key->message == WM_CHAR) &&
            (key->wParam == VK_RETURN || key->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    default:
        break;
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

} // namespace

HWND CreateField(HWND parent, FieldEvents& events, const FieldOptions& options) {
    const HWND field = CreateWindowExW(options.clientEdge ? WS_EX_CLIENTEDGE : 0, L"EDIT", L"",
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0,
                                       parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The limit holds for typing only: text the program sets may be longer.
    SendMessageW(field, EM_SETLIMITTEXT, options.limit ? options.limit : 0x7FFFFFFE, 0);
    SetWindowSubclass(field, FieldProc, 0, reinterpret_cast<DWORD_PTR>(new FieldData{&events, options}));
    return field;
}

int FieldCaret(HWND field) {
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

void SetFieldCaret(HWND field, int caret) {
    SendMessageW(field, EM_SETSEL, static_cast<WPARAM>(caret), caret);
    SendMessageW(field, EM_SCROLLCARET, 0, 0);
}

void SelectAll(HWND field) {
    SendMessageW(field, EM_SETSEL, 0, -1);
}

} // namespace tavrin::win32
