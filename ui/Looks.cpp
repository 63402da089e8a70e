#include "ui/Looks.h"

#include "platform/InstalledFonts.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tavrin::ui {

void RegisterFontSubstitutions() {
    // Chinese text in the Latin faces is drawn in the Traditional Chinese face the windows use, as the
    // classic desktop linked its fonts to one; left to itself the font system may pick another face of
    // the same file (a second copy of it in memory) or a Simplified Chinese one.
    const QString kai = QStringLiteral("AR PL UKai TW");
    QFont::insertSubstitution(kKaiFamily, kai);
    QFont::insertSubstitutions(kTimesFamily, {QStringLiteral("Liberation Serif"), kai});
    QFont::insertSubstitutions(kSansFamily, {QStringLiteral("Liberation Sans"), kai});
}

void PrepareScaling() {
    // A user's own choice is left alone.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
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

namespace {

// The family itself where the user has it, then the faces that stand in for it. A family the font
// system lacks is first weighed against every installed font, which costs the splash more than drawing
// it does: so it is asked for only when installed, decided once per family by an exact look-up.
QStringList FamiliesFor(const QString& family) {
    static QHash<QString, QStringList> decided;
    if (const auto known = decided.constFind(family); known != decided.cend())
        return *known;
    QStringList faces = QFont::substitutes(family);
    if (faces.isEmpty() || platform::FontFamilyInstalled(family))
        faces.prepend(family);
    decided.insert(family, faces);
    return faces;
}

} // namespace

QFont PixelFont(const QString& family, int px120, bool bold, bool scale) {
    QFont font;
    font.setFamilies(FamiliesFor(family));
    font.setPixelSize(std::max(1, scale ? Scaled(px120) : px120));
    font.setBold(bold);
    return font;
}

QFont PixelFont(const rules::forms::Font& font, bool scale) {
    using rules::forms::Family;
    const QString& family = font.family == Family::Kai     ? kKaiFamily
                            : font.family == Family::Times ? kTimesFamily
                                                           : kSansFamily;
    return PixelFont(family, font.height, font.bold, scale);
}

namespace {

// The frame a top-level window has or will have: from the window manager where it says, else from
// what the toolkit saw of it at an earlier showing, else like the frame of another shown window.
QMargins FrameOf(QWidget* window) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (QWindow* handle = window->windowHandle()) {
        if (const auto frame = platform::WindowManagerFrame(*handle))
            return {frame->left, frame->top, frame->right, frame->bottom};
    }
    const auto frameSeen = [](const QWidget* w) {
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    };
    if (const QMargins own = frameSeen(window); !own.isNull())
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && !other->windowFlags().testFlag(Qt::FramelessWindowHint))
            if (const QMargins seen = frameSeen(other); !seen.isNull())
                return seen;
    }
    return {};
}

} // namespace

void CentreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = FrameOf(window);
    const QSize outer = window->size().grownBy(frame);
    const QPoint frameAt(std::max(area.left(), area.left() + (area.width() - outer.width()) / 2),
                         std::max(area.top(), area.top() + (area.height() - outer.height()) / 2));
    // Placed by its client area: where move() puts a frame depends on whether the toolkit has seen
    // the frame yet (only after the first showing).
    window->setGeometry(QRect(frameAt + QPoint(frame.left(), frame.top()), window->size()));
}

void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(ScaledRect(left, top, width, height));
}

void Place(QWidget* widget, const rules::forms::Box& box) {
    Place(widget, box.left, box.top, box.width, box.height);
}

void Describe(QWidget* widget, const rules::forms::Control& control) {
    widget->setObjectName(FromUtf8(control.name));
    widget->setFont(PixelFont(control.font));
    Place(widget, control.box);
    if (const std::string_view spoken = control.SpokenName(); !spoken.empty())
        widget->setAccessibleName(FromUtf8(spoken));
}

} // namespace tavrin::ui
