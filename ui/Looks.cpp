#include "Looks.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace tavrin::ui {

void RegisterFontSubstitutions() {
    QFont::insertSubstitution(kKaiFamily, QStringLiteral("AR PL UKai TW"));
    QFont::insertSubstitution(kTimesFamily, QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(kSansFamily, QStringLiteral("Liberation Sans"));
}

double ScaleFactor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi / 120.0 : 0.8;
}

int Scaled(int px120) {
    return static_cast<int>(std::lround(px120 * ScaleFactor()));
}

QRect ScaledRect(int left, int top, int width, int height) {
    return {Scaled(left), Scaled(top), Scaled(width), Scaled(height)};
}

QFont PixelFont(const QString& family, int px120, bool bold, bool scale) {
    QFont font(family);
    font.setPixelSize(std::max(1, scale ? Scaled(px120) : px120));
    font.setBold(bold);
    return font;
}

void CentreOnScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(ScaledRect(left, top, width, height));
}

} // namespace tavrin::ui
