/*
 * Takes the decimal character from a replaceable source when one is set, otherwise from the system
 * locale.
 */
#include "platform/DecimalSymbol.h"

#include "rules/DecimalSymbol.h"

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
    // Nothing is cached here, so each call asks the locale anew.
    return rules::UsableDecimalSymbol(QLocale::system().decimalPoint().toStdU16String());
}

void SetDecimalSymbolSource(std::function<char()> source) {
    Source() = std::move(source);
}

} // namespace tavrin::platform
