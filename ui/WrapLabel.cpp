#include "ui/WrapLabel.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavrin::ui {

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapLabel::breakLines(QTextLayout& layout, int width) const {
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setFont(font());
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        ++count;
    }
    layout.endLayout();
    return count;
}

int WrapLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    QTextLayout layout(text());
    const int lines = breakLines(layout, width - margins.left() - margins.right());
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize WrapLabel::sizeHint() const {
    // As wide as the text on one line, within the label's maximum width.
    const QMargins margins = contentsMargins();
    const int extra = margins.left() + margins.right();
    const int width = std::min(fontMetrics().horizontalAdvance(text()) + extra, maximumWidth());
    return {width, heightForWidth(width)};
}

QSize WrapLabel::minimumSizeHint() const {
    // Narrower only by wrapping more, which a layout asks for through heightForWidth.
    return sizeHint();
}

namespace {

// The rows a laid-out line inks, from its top row to its bottom row, counted from its baseline.
// Drawn and looked at, since the font's outline bounds and its hinted pixels differ by a row.
std::pair<int, int> InkRows(const QTextLine& line, int width) {
    const int baseline = static_cast<int>(std::ceil(line.ascent())) + 1;
    QImage image(std::max(1, width), baseline + static_cast<int>(std::ceil(line.descent())) + 2,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    line.draw(&painter, QPointF(0, baseline - line.ascent() - line.y()));
    painter.end();
    int top = 0, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(row, row + image.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; })) {
            if (bottom < 0)
                top = y;
            bottom = y;
        }
    }
    return {top - baseline, std::max(top, bottom) - baseline};
}

} // namespace

void WrapLabel::paintEvent(QPaintEvent*) {
    const QRect area = contentsRect();
    QTextLayout layout(text());
    const int count = breakLines(layout, area.width());
    if (count == 0)
        return;
    const QFontMetrics metrics = fontMetrics();
    const int characterHeight = font().pixelSize() > 0 ? font().pixelSize() : metrics.height();
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    const auto offset = [vertical](int spare) {
        return vertical == Qt::AlignBottom ? spare : vertical == Qt::AlignTop ? 0 : spare / 2;
    };
    int pitch = metrics.lineSpacing();
    int firstBaseline = 0;
    if (count > 1 && count * pitch > area.height()) {
        // Close the lines up as far as the ink of the first and the last line needs to fit.
        const int inkTop = InkRows(layout.lineAt(0), area.width()).first;
        const int inkBottom = InkRows(layout.lineAt(count - 1), area.width()).second;
        const int reach = inkBottom - inkTop + 1;
        pitch = std::clamp((area.height() - reach) / (count - 1), characterHeight, pitch);
        // What cannot fit at all keeps its first lines.
        firstBaseline =
            area.top() + offset(std::max(0, area.height() - (count - 1) * pitch - reach)) - inkTop;
    } else {
        firstBaseline = area.top() + offset(area.height() - count * pitch) + metrics.ascent();
    }
    for (int i = 0; i < count; ++i) {
        // Baselines on whole pixels: a glyph drawn between two rows spreads into a row it lacks room for.
        QTextLine line = layout.lineAt(i);
        line.setPosition(QPointF(0, firstBaseline + i * pitch - line.ascent()));
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), 0));
}

} // namespace tavrin::ui
