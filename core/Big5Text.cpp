/*
 * Opens a converter for each call, converts the whole text in a single iconv call and trims the
 * buffer to the bytes written.
 */
#include "Big5Text.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace tavrin {

std::string Big5FromUtf8(std::string_view utf8) {
    iconv_t cd = iconv_open("CP950", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("The Big5 (CP950) converter of the C library is not available");

    // Six UTF-8 bytes get 28 bytes of room; if four are written, outLeft ends at 24 and the resize
    // below leaves 4.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data()); // iconv's signature; the input is not written
    std::size_t inLeft = utf8.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    // Saved before iconv_close, which may change errno.
    const int err = errno;
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0)
        throw std::runtime_error("Text has no Big5 form (iconv error " + std::to_string(err) + ")");
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace tavrin
