#include "platform/DecimalSymbol.h"

#include <QLocale>

namespace tavrin::platform {

namespace {
std::function<char()>& Source() {
    static std::function<char()> source;
    return source;
}
} // namespace

char DecimalSymbol() {
    if (Source())
        return Source()();
    const QString point = QLocale::system().decimalPoint();
    // The core works on Big5 bytes; a radix that is not one ASCII byte cannot be typed as one.
    if (point.size() != 1 || point.at(0).unicode() < 0x21 || point.at(0).unicode() > 0x7e)
        return '.';
    return static_cast<char>(point.at(0).unicode());
}

void SetDecimalSymbolSource(std::function<char()> source) {
    Source() = std::move(source);
}

} // namespace tavrin::platform
