#pragma once

#include <QLabel>

class QTextLayout;

namespace tavrin::ui {

// A label whose text wraps at word boundaries where it can and anywhere where it must, so a long
// unbroken name still keeps to the label's width. When a fixed-size label is too low for the
// font's own line spacing, its lines close up (to no less than the character height) so that
// every line shows whole, as on the layout's reference screen, where two lines of 17-pixel
// characters fill a 34-pixel label.
class WrapLabel final : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString& text = {}, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in lines of `width` (not yet placed) and returns their count.
    int breakLines(QTextLayout& layout, int width) const;
};

} // namespace tavrin::ui
