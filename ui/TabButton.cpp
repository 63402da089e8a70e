#include "TabButton.h"

#include "Looks.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace tavrin::ui {

TabButton::TabButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setAutoExclusive(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(text);
}

QSize TabButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + Scaled(16), metrics.height() + Scaled(8)};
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
