#include "Big5.h"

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

} // namespace

QString FromBig5(std::string_view bytes) {
    Iconv cd("UTF-8", kCodePage);
    if (!cd.valid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string out;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[256];
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(cd.get(), &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD"; // U+FFFD for a byte that starts no Big5 character
            ++in;
            --inLeft;
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

std::optional<std::string> ToBig5(const QString& text) {
    Iconv cd(kCodePage, "UTF-8");
    if (!cd.valid())
        return std::nullopt;
    QByteArray utf8 = text.toUtf8();
    std::string out;
    char* in = utf8.data();
    size_t inLeft = static_cast<size_t>(utf8.size());
    char buffer[256];
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(cd.get(), &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r == static_cast<size_t>(-1) && errno != E2BIG)
            return std::nullopt;
    }
    return out;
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
