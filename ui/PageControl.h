#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QAbstractButton;
class QLabel;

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

    // Adds a page for `quantity` (Big5) at the end, titled with its caption; the control owns it.
    ConversionPage* addPage(std::string quantity);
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

    // The height the pages need to show all they hold. Rows of tabs that would leave less give way to
    // one row of tabs that scrolls sideways, with the current tab always in it.
    void setPageRoom(int height);
    bool scrollsTabs() const;

    int tabRows() const;
    // The geometry the pages get.
    QRect pageRect() const;

Q_SIGNALS:
    void userChanged(int index);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The tabs are laid out once before they are next seen or asked about, however many pages came
    // and went since: a layout at every page added made building n pages cost n^2.
    void scheduleLayout();
    void layOutIfScheduled() const;
    void relayout();
    // Tab rows as they wrap in the control's width.
    std::vector<std::vector<int>> wrappedRows() const;
    // The one scrolling row, from m_firstTab; `rows` tells whether rows would leave the pages room.
    int layOutRows(std::vector<std::vector<int>> rows);
    int layOutScrollingRow();
    // The width the scrolling row has for tabs, beside its arrows.
    int scrollingRoom() const;
    void scrollTabs(int step);
    void bringCurrentTabInSight();
    // A tab is a widget only while its row stands within the control: a table of many thousand
    // quantities fills the window with tab rows long before the last of them.
    void showTab(int index, const QRect& geometry);
    void dropTab(int index);
    void showPlaceholderOrPages();
    // The two widgets that hold the tabs and the pages.
    void makeHolders();

    std::vector<ConversionPage*> m_pages;
    std::vector<TabButton*> m_tabs; // null where the tab is out of sight
    QWidget* m_tabStrip = nullptr;
    QWidget* m_pageArea = nullptr;
    QLabel* m_placeholder;
    QAbstractButton* m_scrollBack;
    QAbstractButton* m_scrollForward;
    int m_pageRoom = 0;
    bool m_scrolling = false;
    int m_firstTab = 0; // the first tab of the scrolling row
    int m_current = 0;
    std::vector<int> m_tabWidths; // each tab's width, measured once
    int m_tabHeight = 0;
    int m_tabRows = 0;
    bool m_layoutScheduled = false;
};

} // namespace tavrin::ui
