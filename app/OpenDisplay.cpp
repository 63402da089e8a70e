#include "app/OpenDisplay.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tavrin::app {

namespace {

// What the toolkit said while it tried to open the display.
std::vector<std::pair<QtMsgType, QString>>& Held() {
    static std::vector<std::pair<QtMsgType, QString>> messages;
    return messages;
}

QString Described(const char* variable) {
    return qEnvironmentVariableIsSet(variable)
               ? QStringLiteral("%1=\"%2\"").arg(QLatin1String(variable), qEnvironmentVariable(variable))
               : QStringLiteral("%1 not set").arg(QLatin1String(variable));
}

void HoldMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        Held().emplace_back(type, message);
        return;
    }
    // The toolkit's own words here ("reinstalling may fix this") would mislead; its warnings say why.
    const QString said =
        QStringLiteral("Tavrin: 無法開啟顯示器，程式無法啟動。\n"
                       "Tavrin: no display could be opened (%1, %2, %3).\n")
            .arg(Described("DISPLAY"), Described("WAYLAND_DISPLAY"), Described("QT_QPA_PLATFORM"));
    std::fputs(said.toLocal8Bit().constData(), stderr);
    for (const auto& held : Held())
        std::fprintf(stderr, "  %s\n", held.second.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv) {
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessages);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    // Opened after all: what was said goes out as it would have.
    const QMessageLogContext context;
    for (const auto& [type, line] : Held())
        qt_message_output(type, context, line);
    Held().clear();
    return application;
}

} // namespace tavrin::app
