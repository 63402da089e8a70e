#include "ui/TabButton.h"

#include "ui/Looks.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace tavrin::ui {

TabButton::TabButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    // Exclusive among the tabs: screen readers then know them as the choices of one set.
    setAutoExclusive(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(text);
}

void TabButton::SetChosen(bool chosen) {
    // The chosen one of an exclusive set does not let go by itself; the page it stood for may have
    // a tab that is not shown just now.
    if (!chosen && isChecked()) {
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    setChecked(chosen);
}

QSize TabButton::sizeHint() const {
    return SizeFor(font(), text());
}

QSize TabButton::SizeFor(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text) + Scaled(16), metrics.height() + Scaled(8)};
}

void TabButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.text = text();
    option.position = QStyleOptionTab::Middle;
    option.state.setFlag(QStyle::State_Selected, isChecked());
    option.state.setFlag(QStyle::State_Sunken, isDown());
    option.state.setFlag(QStyle::State_HasFocus, false);
    QRect shape = rect();
    // An unselected tab stands a little lower, as on a native tab control.
    if (!isChecked())
        shape.adjust(0, Scaled(2), 0, 0);
    option.rect = shape;
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(shape, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace tavrin::ui
