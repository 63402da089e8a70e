/*
 * Turns UTF-8 text into code page 950 bytes through the platform's own converter and throws
 * std::runtime_error when the conversion fails. On Windows the text passes through UTF-16, with a
 * sizing call before each filling call; elsewhere a single iconv call writes into a buffer sized
 * beforehand.
 */
#include "Big5Text.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace tavrin {

#ifdef _WIN32

std::string Big5FromUtf8(std::string_view utf8) {
    // MultiByteToWideChar fails on a length of zero, which would be reported below as text that is
    // not UTF-8.
    if (utf8.empty())
        return {};
    const int inLength = static_cast<int>(utf8.size());
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inLength, nullptr, 0);
    if (wideLength == 0)
        throw std::runtime_error("Text is not UTF-8");
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inLength, wide.data(), wideLength);

    // No best-fit: a character without a Big5 form must fail, not turn into a look-alike.
    BOOL usedDefault = FALSE;
    const int outLength = WideCharToMultiByte(950, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0,
                                              nullptr, &usedDefault);
    std::string out(static_cast<std::size_t>(outLength), '\0');
    if (outLength == 0 || usedDefault ||
        WideCharToMultiByte(950, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, out.data(), outLength,
                            nullptr, &usedDefault) != outLength)
        throw std::runtime_error("Text has no Big5 form (code page 950)");
    return out;
}

#else

std::string Big5FromUtf8(std::string_view utf8) {
    iconv_t cd = iconv_open("CP950", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("The Big5 (CP950) converter of the C library is not available");

    // A code page 950 character takes at most two bytes and a UTF-8 one at least one, so double
    // the input is enough: 長度 is 6 bytes, gets a buffer of 28 and fills 4.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data()); // iconv's signature; the input is not written
    std::size_t inLeft = utf8.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    // Saved before iconv_close, which may overwrite errno.
    const int err = errno;
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0)
        throw std::runtime_error("Text has no Big5 form (iconv error " + std::to_string(err) + ")");
    out.resize(out.size() - outLeft);
    return out;
}

#endif

} // namespace tavrin
