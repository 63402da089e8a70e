#include "platform/Big5.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace tavrin::platform {

namespace {

// glibc's CP950 is the code page the table file is written in.
constexpr const char* kCodePage = "CP950";

class Iconv final {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

enum class OnBadInput { Replace, Fail };

// Runs `input` through the converter; a sequence it cannot convert either becomes U+FFFD (one byte
// skipped) or ends the conversion with std::nullopt.
std::optional<std::string> Convert(const Iconv& cd, std::string_view input, OnBadInput onBad) {
    std::string out;
    char* in = const_cast<char*>(input.data()); // iconv's signature; the input is not written
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(cd.get(), &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            if (onBad == OnBadInput::Fail)
                return std::nullopt;
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

} // namespace

std::string Big5Codec::FromBig5(std::string_view big5) const {
    // Opened once: a table of many quantities decodes a caption for every page.
    static thread_local const Iconv cd("UTF-8", kCodePage);
    if (!cd.valid()) {
        // Without the converter the bytes still show, one character each.
        const QString latin1 = QString::fromLatin1(big5.data(), static_cast<qsizetype>(big5.size()));
        return latin1.toStdString();
    }
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr); // from the initial state
    return *Convert(cd, big5, OnBadInput::Replace);
}

std::optional<std::string> Big5Codec::ToBig5(std::string_view utf8) const {
    // Typed numbers are ASCII, which Big5 keeps as it is; no converter is needed at each key.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(utf8);
    Iconv cd(kCodePage, "UTF-8");
    if (!cd.valid())
        return std::nullopt;
    return Convert(cd, utf8, OnBadInput::Fail);
}

const rules::TextCodec& Codec() {
    static const Big5Codec codec;
    return codec;
}

QString FromBig5(std::string_view bytes) {
    return QString::fromStdString(Codec().FromBig5(bytes));
}

std::optional<std::string> ToBig5(const QString& text) {
    return Codec().ToBig5(text.toStdString());
}

} // namespace tavrin::platform
