#include "win32/Text.h"

#include <windows.h>

#include <climits>

namespace tavrin::win32 {

namespace {

constexpr UINT kBig5 = 950;

int Length(std::size_t size) {
    return size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

std::wstring ToWide(UINT codePage, DWORD flags, std::string_view bytes, bool* ok) {
    if (bytes.empty())
        return {};
    const int n = MultiByteToWideChar(codePage, flags, bytes.data(), Length(bytes.size()), nullptr, 0);
    if (n <= 0) {
        if (ok)
            *ok = false;
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), Length(bytes.size()), wide.data(), n);
    return wide;
}

bool IsLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

} // namespace

std::wstring Wide(std::string_view utf8) {
    return ToWide(CP_UTF8, 0, utf8, nullptr);
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), Length(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), Length(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::wstring WideFromBig5(std::string_view big5) {
    bool ok = true;
    std::wstring whole = ToWide(kBig5, MB_ERR_INVALID_CHARS, big5, &ok);
    if (ok)
        return whole;
    // A hand-edited file may hold bytes that are not Big5: each character that does not decode
    // shows as U+FFFD and the rest still reads.
    std::wstring shown;
    for (std::size_t i = 0; i < big5.size();) {
        const std::size_t length =
            IsLeadByte(static_cast<unsigned char>(big5[i])) && i + 1 < big5.size() ? 2 : 1;
        bool good = true;
        const std::wstring piece = ToWide(kBig5, MB_ERR_INVALID_CHARS, big5.substr(i, length), &good);
        if (good && !piece.empty()) {
            shown += piece;
            i += length;
        } else {
            shown += L'\xFFFD';
            ++i;
        }
    }
    return shown;
}

std::string Codec950::FromBig5(std::string_view big5) const {
    return Utf8(WideFromBig5(big5));
}

std::optional<std::string> Codec950::ToBig5(std::string_view utf8) const {
    const std::wstring wide = Wide(utf8);
    if (wide.empty())
        return std::string();
    BOOL usedDefault = FALSE;
    // No best fit: a character Big5 cannot hold is refused, never stored as a look-alike or "?".
    const int n = WideCharToMultiByte(kBig5, WC_NO_BEST_FIT_CHARS, wide.data(), Length(wide.size()), nullptr,
                                      0, nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        return std::nullopt;
    std::string big5(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(kBig5, WC_NO_BEST_FIT_CHARS, wide.data(), Length(wide.size()), big5.data(), n,
                        nullptr, &usedDefault);
    // Round trip: code page tables may map a character to bytes that read back as another one.
    if (usedDefault || WideFromBig5(big5) != wide)
        return std::nullopt;
    return big5;
}

} // namespace tavrin::win32
