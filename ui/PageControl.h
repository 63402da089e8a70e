#pragma once

#include <QWidget>

#include <vector>

class QButtonGroup;
class QLabel;
class QStackedWidget;

namespace tavrin::ui {

class ConversionPage;
class TabButton;

// A page control whose tabs wrap into as many rows as they need (QTabBar can only scroll).
// The tabs never take the focus; Ctrl+Tab and Ctrl+Shift+Tab change pages from inside it.
class PageControl final : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    int count() const { return static_cast<int>(m_pages.size()); }
    int currentIndex() const;
    ConversionPage* page(int index) const;
    ConversionPage* currentPage() const;

    // Adds a page at the end, titled with its caption; the control owns it.
    void addPage(ConversionPage* page);
    // Discards every page, the last one first.
    void clear();
    // Makes a page active without announcing it (the caller runs its own page-change step).
    void setCurrentIndex(int index);

    // What a user's page change does: the page being left gives up the focus while it is still
    // active, then the new page becomes active and userChanged is emitted.
    void selectPage(int index);
    void selectNext(bool forward);

    // Shown over the page area while there is no page at all.
    void setPlaceholderText(const QString& text);

    int tabRows() const { return m_tabRows; }
    // The geometry the pages get.
    QRect pageRect() const;

Q_SIGNALS:
    void userChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    std::vector<ConversionPage*> m_pages;
    std::vector<TabButton*> m_tabs;
    QButtonGroup* m_group;
    QStackedWidget* m_stack;
    QLabel* m_placeholder;
    int m_tabRows = 0;
};

} // namespace tavrin::ui
