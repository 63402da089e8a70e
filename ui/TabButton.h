#pragma once

#include <QAbstractButton>

namespace tavrin::ui {

// One tab of the page control's wrapping strip. It never takes the focus: the focus stays in
// the page, and the keyboard changes pages with Ctrl+Tab / Ctrl+Shift+Tab.
class TabButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TabButton(const QString& text, QWidget* parent = nullptr);

    // Checks or unchecks the tab, also the checked one of the set.
    void SetChosen(bool chosen);

    QSize sizeHint() const override;
    // The size a tab with `text` takes in `font`.
    static QSize SizeFor(const QFont& font, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavrin::ui
