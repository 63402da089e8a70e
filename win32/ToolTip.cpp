/*
 * Attaches hover texts to controls, keeping one tooltip window for each top-level window and
 * registering a control with the one of its root.
 */
#include "win32/ToolTip.h"

#include <commctrl.h>

#include <map>

namespace tavrin::win32 {

namespace {

HWND ToolTipOf(HWND root) {
    static std::map<HWND, HWND> tips;
    auto found = tips.find(root);
    // IsWindow rejects an entry whose tip was destroyed with its owner, and a new tip takes its
    // place.
    if (found != tips.end() && IsWindow(found->second))
        return found->second;
    const HWND tip = CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, root, nullptr, GetModuleHandleW(nullptr), nullptr);
    // A width makes the tip break its lines at CR LF.
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 600);
    tips[root] = tip;
    return tip;
}

} // namespace

void AddToolTip(HWND control, const std::wstring& tip) {
    const HWND root = GetAncestor(control, GA_ROOT);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // With TTF_SUBCLASS the tip watches the control's mouse messages itself, so none need
    // relaying.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    std::wstring text = tip;
    tool.lpszText = text.data();
    SendMessageW(ToolTipOf(root), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace tavrin::win32
