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

QString FromBig5(std::string_view bytes) {
    // Opened once: a table of many quantities decodes a caption for every page.
    static thread_local const Iconv cd("UTF-8", kCodePage);
    if (!cd.valid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr); // from the initial state
    const std::string utf8 = *Convert(cd, bytes, OnBadInput::Replace);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<std::string> ToBig5(const QString& text) {
    // Typed numbers are ASCII, which Big5 keeps as it is; no converter is needed at each key.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toStdString();
    Iconv cd(kCodePage, "UTF-8");
    if (!cd.valid())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    return Convert(cd, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), OnBadInput::Fail);
}

QString FirstNonBig5(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        if (!ToBig5(ch))
            return ch;
        i += len - 1;
    }
    return {};
}

} // namespace tavrin::platform
