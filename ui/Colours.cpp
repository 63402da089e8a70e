#include "ui/Colours.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tavrin::ui {

QColor ColourOf(rules::forms::Colour role, const QColor& fallback) {
    if (role == rules::forms::Colour::Default)
        return fallback;
    const rules::forms::Rgb rgb = rules::forms::RgbOf(role);
    return {rgb.red, rgb.green, rgb.blue};
}

namespace {

// On a light background the layout's own colour is the one to keep: a variant goes little further
// than the line, leaving room for anti-aliased strokes, which never quite reach their colour.
constexpr double kLightTarget = 5.0;
// On a dark background none of the layout's colours survives as it is, and a selection is no part
// of the layout: these read as plainly as dark and high-contrast themes set their own text apart.
constexpr double kClearTarget = 7.0;

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Dynamic properties that hold what the layout wants of a widget, one per palette role.
const QByteArray kTextPrefix = QByteArrayLiteral("tavrinTextColour");
const QByteArray kPaperPrefix = QByteArrayLiteral("tavrinPaperColour");

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// `step` 255ths of the way from `from` to `to`.
QColor Mix(const QColor& from, const QColor& to, int step) {
    const auto channel = [step](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * step / 255.0));
    };
    return {channel(from.red(), to.red()), channel(from.green(), to.green()),
            channel(from.blue(), to.blue())};
}

// A palette of light text on dark backgrounds.
bool IsDark(const QPalette& palette) {
    return RelativeLuminance(palette.color(QPalette::Window)) <
           RelativeLuminance(palette.color(QPalette::WindowText));
}

bool IsDarkBackground(const QColor& background) {
    return ContrastRatio(Qt::white, background) > ContrastRatio(Qt::black, background);
}

// `wanted` mixed with white on a dark background, with black on a light one, just far enough to
// reach `target` (or as far as the background allows).
QColor Towards(const QColor& wanted, const QColor& background, double target) {
    const QColor end = IsDarkBackground(background) ? Qt::white : Qt::black;
    target = std::min(target, ContrastRatio(end, background));
    // Along the mix the contrast only grows once it has passed the background's lightness, so the
    // steps that reach the target are one run up to the end: find its first.
    int low = 0;
    int high = 255;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (ContrastRatio(Mix(wanted, end, middle), background) >= target ? high : low) = middle;
    }
    return Mix(wanted, end, high);
}

QPalette::ColorRole BackgroundOf(QPalette::ColorRole text) {
    switch (text) {
    case QPalette::Text:
    case QPalette::PlaceholderText:
        return QPalette::Base;
    case QPalette::ButtonText:
        return QPalette::Button;
    case QPalette::HighlightedText:
        return QPalette::Highlight;
    case QPalette::ToolTipText:
        return QPalette::ToolTipBase;
    default:
        return QPalette::Window;
    }
}

QColor TextOn(const QColor& wanted, const QColor& background, const QColor& desktopText) {
    if (ContrastRatio(wanted, background) >= kReadableContrast)
        return wanted;
    if (wanted.hsvSaturation() == 0 && ContrastRatio(desktopText, background) >= kReadableContrast)
        return desktopText;
    return ReadableOn(wanted, background);
}

QPalette::ColorRole RoleOf(const QByteArray& property, const QByteArray& prefix) {
    return static_cast<QPalette::ColorRole>(property.mid(prefix.size()).toInt());
}

void ApplyWidgetColours(QWidget* widget) {
    const QPalette desktop = QApplication::palette(widget);
    QPalette palette = widget->palette();
    const QList<QByteArray> names = widget->dynamicPropertyNames();
    // Backgrounds first: the texts are judged against them.
    for (const QByteArray& name : names) {
        if (!name.startsWith(kPaperPrefix))
            continue;
        for (const QPalette::ColorGroup group : kGroups)
            palette.setColor(group, RoleOf(name, kPaperPrefix),
                             IsDark(desktop) ? desktop.color(group, QPalette::Base) : QColor(Qt::white));
    }
    for (const QByteArray& name : names) {
        if (!name.startsWith(kTextPrefix))
            continue;
        const QPalette::ColorRole role = RoleOf(name, kTextPrefix);
        const QColor wanted = widget->property(name.constData()).value<QColor>();
        for (const QPalette::ColorGroup group : kGroups)
            palette.setColor(
                group, role,
                TextOn(wanted, palette.color(group, BackgroundOf(role)), desktop.color(group, role)));
    }
    // Setting an equal palette would only send another change.
    if (palette != widget->palette())
        widget->setPalette(palette);
}

// Sees a widget's palette change (new parent, new theme) and derives its colours again.
class WidgetColourKeeper final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange && watched->isWidgetType())
            ApplyWidgetColours(static_cast<QWidget*>(watched));
        return false;
    }
};

void KeepWidgetColours(QWidget* widget) {
    static QPointer<WidgetColourKeeper> keeper;
    if (!keeper)
        keeper = new WidgetColourKeeper(QCoreApplication::instance());
    widget->installEventFilter(keeper);
    ApplyWidgetColours(widget);
}

void ApplyApplicationPalette() {
    const QPalette desktop = QGuiApplication::palette();
    const QPalette readable = ReadablePalette(desktop);
    if (readable != desktop)
        QApplication::setPalette(readable);
}

class ApplicationPaletteKeeper final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            ApplyApplicationPalette();
        return false;
    }
};

} // namespace

double RelativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double first = RelativeLuminance(a);
    const double second = RelativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background) {
    if (ContrastRatio(wanted, background) >= kReadableContrast)
        return wanted;
    return Towards(wanted, background, IsDarkBackground(background) ? kClearTarget : kLightTarget);
}

QColor ReadableOnPicture(const QColor& wanted, const QImage& picture, const QRect& area) {
    const QRect inside = area & picture.rect();
    if (inside.isEmpty())
        return wanted;
    // The median pixel by lightness: what the text stands on, not a stray stroke at the box's edge.
    std::vector<std::pair<double, QColor>> pixels;
    pixels.reserve(static_cast<std::size_t>(inside.width()) * static_cast<std::size_t>(inside.height()));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            pixels.emplace_back(RelativeLuminance(colour), colour);
        }
    const auto middle = pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() / 2);
    std::nth_element(pixels.begin(), middle, pixels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return ReadableOn(wanted, middle->second);
}

QPalette ReadablePalette(const QPalette& desktop) {
    QPalette palette = desktop;
    const auto update = [&palette](QPalette::ColorGroup group, QPalette::ColorRole role,
                                   const QColor& colour) {
        // Only a role that really changes is set: a set role no longer follows the theme.
        if (palette.color(group, role) != colour)
            palette.setColor(group, role, colour);
    };
    // Disabled texts are left as the theme dims them: they are not meant to be read as content.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole text :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            update(group, text,
                   ReadableOn(palette.color(group, text), palette.color(group, BackgroundOf(text))));
        // The selected text keeps the theme's colour; the selection behind it gives way.
        const QColor selection = palette.color(group, QPalette::Highlight);
        const QColor selected = palette.color(group, QPalette::HighlightedText);
        if (ContrastRatio(selection, selected) < kReadableContrast)
            update(group, QPalette::Highlight, Towards(selection, selected, kClearTarget));
    }
    return palette;
}

void KeepApplicationPaletteReadable() {
    static QPointer<ApplicationPaletteKeeper> keeper;
    if (!keeper) {
        keeper = new ApplicationPaletteKeeper(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(keeper);
    }
    ApplyApplicationPalette();
}

void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& wanted) {
    widget->setProperty((kTextPrefix + QByteArray::number(role)).constData(), wanted);
    KeepWidgetColours(widget);
}

void SetPaperColour(QWidget* widget, QPalette::ColorRole role) {
    widget->setProperty((kPaperPrefix + QByteArray::number(role)).constData(), true);
    KeepWidgetColours(widget);
}

} // namespace tavrin::ui
