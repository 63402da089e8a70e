#include "win32/Fonts.h"

#include "win32/Handles.h"
#include "win32/Scale.h"
#include "win32/Text.h"

#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace tavrin::win32 {

namespace {

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) {
    reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(font->lfFaceName);
    return 1;
}

std::wstring FirstInstalled(std::initializer_list<std::wstring> candidates) {
    std::vector<std::wstring> faces;
    const WindowDc screen;
    LOGFONTW any{};
    any.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(screen.Get(), &any, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    for (const std::wstring& candidate : candidates) {
        for (const std::wstring& face : faces) {
            if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, face.c_str(), -1, candidate.c_str(), -1) ==
                CSTR_EQUAL)
                return face;
        }
    }
    return *candidates.begin();
}

} // namespace

const std::wstring& FaceName(Family family) {
    // 標楷體 is a Kai (regular script) face: another Kai face takes its place where it is missing
    // (AR PL UKai through fontconfig under Wine). Times New Roman's stand-ins have its widths; Wine
    // draws Liberation Serif with sans-serif letters, so Nimbus Roman comes first.
    using namespace rules::forms;
    static const std::array<std::wstring, 3> faces{
        FirstInstalled({Wide(kKaiFamily), L"DFKai-SB", L"AR PL UKai TW", L"AR PL UKai HK", L"AR PL UKai CN",
                        L"KaiTi", L"楷体"}),
        FirstInstalled({Wide(kTimesFamily), L"Nimbus Roman", L"Liberation Serif", L"Tinos"}),
        FirstInstalled({Wide(kSansFamily), L"Microsoft Sans Serif", L"Liberation Sans", L"Arial"}),
    };
    return faces[static_cast<std::size_t>(family)];
}

HFONT Font(const FontStyle& style, UINT dpi) {
    static std::map<std::tuple<int, int, bool>, HFONT> fonts;
    const int height = Px(style.height, dpi);
    const auto key = std::make_tuple(static_cast<int>(style.family), height, style.bold);
    if (const auto found = fonts.find(key); found != fonts.end())
        return found->second;
    const HFONT font = CreateFontW(-height, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, FaceName(style.family).c_str());
    fonts[key] = font;
    return font;
}

} // namespace tavrin::win32
