#pragma once

#include <QAbstractButton>

namespace tavrin::ui {

// One tab of the page control's wrapping strip. It never takes the focus: the focus stays in
// the page, and the keyboard changes pages with Ctrl+Tab / Ctrl+Shift+Tab.
class TabButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TabButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavrin::ui
