/*
 * Shows one page at a time under tabs that wrap into rows, or under one scrolling row when wrapped
 * rows would leave the pages too little height. Pages, tab slots and tab widths sit in three
 * vectors sharing one index, so they must grow and empty together. Adding or clearing pages only
 * posts a layout request, and relayout() then runs on that event, on show or paint, or when a
 * getter needs its result; resizing, font changes, scrolling and selection run it at once. A
 * user's change goes through selectPage(), which moves the focus out of the old page before
 * setCurrentIndex() swaps the pages.
 */
#include "ui/PageControl.h"

#include "ui/Accessibility.h"
#include "ui/ConversionPage.h"
#include "ui/Looks.h"
#include "ui/TabButton.h"

#include <algorithm>
#include <utility>

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QShortcut>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QToolButton>
#include <QWheelEvent>

namespace tavrin::ui {

namespace {
// Room the frame around the pages takes on each side.
int FrameMargin() {
    // At 96 dpi this is 2 * 0.8 = 1.6, rounded to 2; the floor of 1 keeps the frame visible at
    // very small scale factors.
    return std::max(1, Scaled(2));
}
} // namespace

PageControl::PageControl(QWidget* parent) : QWidget(parent), m_placeholder(new QLabel(this)) {
    InstallAccessibility();
    setFocusPolicy(Qt::NoFocus);
    const auto arrow = [this](Qt::ArrowType type, const QString& name, int step) {
        auto* button = new QToolButton(this);
        button->setArrowType(type);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(name);
        button->setToolTip(name);
        button->hide();
        connect(button, &QToolButton::clicked, this, [this, step] { scrollTabs(step); });
        return button;
    };
    m_scrollBack = arrow(Qt::LeftArrow, QStringLiteral("向左捲動頁籤"), -1);
    m_scrollForward = arrow(Qt::RightArrow, QStringLiteral("向右捲動頁籤"), 1);
    // Raises the placeholder and both arrows, so those must exist by now.
    makeHolders();
    m_placeholder->setObjectName(QStringLiteral("LabelNoPages"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    m_placeholder->setMargin(Scaled(24));
    m_placeholder->hide();

    const auto shortcut = [this](const QKeySequence& keys, bool forward) {
        auto* key = new QShortcut(keys, this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, [this, forward] { selectNext(forward); });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), true);
    // Shift+Tab arrives as Backtab on most platforms, as Tab on some.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false);
}

void PageControl::makeHolders() {
    m_tabStrip = new QWidget(this);
    m_tabStrip->setObjectName(QLatin1String(kTabStripName));
    m_pageArea = new QWidget(this);
    // A child made under a parent that is already visible stays hidden until shown, which is the
    // case when clear() calls this.
    m_tabStrip->show();
    m_pageArea->setVisible(!m_pages.empty());
    // New children are stacked above their older siblings, so holders made by clear() would
    // otherwise cover these three.
    m_placeholder->raise();
    m_scrollBack->raise();
    m_scrollForward->raise();
}

int PageControl::currentIndex() const {
    // m_current stays 0 when there are no pages, so emptiness is told from the vector; page()
    // turns the -1 into null.
    return m_pages.empty() ? -1 : m_current;
}

ConversionPage* PageControl::page(int index) const {
    return index >= 0 && index < count() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

ConversionPage* PageControl::currentPage() const {
    return page(currentIndex());
}

ConversionPage* PageControl::addPage(std::string quantity) {
    // Made in its place: moving a widget to a new parent costs far more than making it there.
    auto* page = new ConversionPage(std::move(quantity), m_pageArea);
    const int index = count();
    m_pages.push_back(page);
    // Only the slot is made here; showTab() creates the button once the layout finds the tab in
    // sight.
    m_tabs.push_back(nullptr);
    const QSize size = TabButton::SizeFor(font(), page->caption());
    m_tabWidths.push_back(size.width());
    m_tabHeight = size.height();
    // Only the active page is shown; the others wait hidden.
    page->setVisible(index == 0);
    // The first page becomes active by itself, without userChanged.
    if (index == 0) {
        m_current = 0;
        showPlaceholderOrPages();
    }
    scheduleLayout();
    return page;
}

void PageControl::clear() {
    // All at once: one by one, each page and tab would first be looked for among all the others.
    delete m_tabStrip;
    delete m_pageArea;
    // The tabs and pages died with their parents above, so these pointers must go before
    // makeHolders() and showPlaceholderOrPages() ask whether there are pages.
    m_pages.clear();
    m_tabs.clear();
    m_tabWidths.clear();
    m_current = 0;
    m_firstTab = 0;
    makeHolders();
    showPlaceholderOrPages();
    scheduleLayout();
}

void PageControl::setCurrentIndex(int index) {
    if (!page(index))
        return;
    if (index != m_current) {
        ConversionPage* old = currentPage();
        // The old tab may have no button, being out of sight. The new one is marked by showTab()
        // during the relayout below.
        if (TabButton* tab = m_tabs[static_cast<size_t>(m_current)])
            tab->SetChosen(false);
        m_current = index;
        ConversionPage* now = currentPage();
        // relayout() sizes only the current page, so one that was hidden may still have an
        // outdated size.
        now->setGeometry(m_pageArea->rect());
        now->show();
        old->hide();
    }
    bringCurrentTabInSight();
    // The active tab's row moves next to the pages now, once per change.
    relayout();
}

void PageControl::bringCurrentTabInSight() {
    const int current = currentIndex();
    if (current < 0)
        return;
    // A tab left of the visible row simply becomes its first.
    if (current < m_firstTab) {
        m_firstTab = current;
        return;
    }
    int used = 0;
    for (int i = m_firstTab; i <= current; ++i)
        used += m_tabWidths[static_cast<size_t>(i)];
    // Drops tabs from the left until the current one fits. With five tabs of 100, room 250 and the
    // last one current, 500 shrinks to 200 and the row starts at tab 3. Stopping at the current
    // tab keeps it in the row even when it alone is too wide.
    for (const int room = scrollingRoom(); used > room && m_firstTab < current; ++m_firstTab)
        used -= m_tabWidths[static_cast<size_t>(m_firstTab)];
}

void PageControl::scrollTabs(int step) {
    // Moves the row by one whole tab and leaves the active page alone.
    m_firstTab = std::clamp(m_firstTab + step, 0, std::max(0, count() - 1));
    relayout();
}

void PageControl::setPageRoom(int height) {
    // Zero, the initial value, keeps the tabs wrapped however little height is left.
    m_pageRoom = height;
    scheduleLayout();
}

bool PageControl::scrollsTabs() const {
    layOutIfScheduled();
    return m_scrolling;
}

void PageControl::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // The wheel moves tabs only over a scrolling strip; anywhere else the event gets its default
    // handling.
    if (!m_scrolling || event->position().y() >= m_tabStrip->height() || delta.isNull()) {
        QWidget::wheelEvent(event);
        return;
    }
    // Vertical movement wins over horizontal, and one event moves one tab whatever the size of its
    // delta.
    scrollTabs((delta.y() != 0 ? delta.y() : delta.x()) > 0 ? -1 : 1);
    event->accept();
}

void PageControl::showTab(int index, const QRect& geometry) {
    TabButton*& tab = m_tabs[static_cast<size_t>(index)];
    if (!tab) {
        tab = new TabButton(m_pages[static_cast<size_t>(index)]->caption(), m_tabStrip);
        // The captured index stays right because pages are only appended or all cleared together;
        // removing or inserting one in the middle would need the tabs reconnected.
        connect(tab, &QAbstractButton::clicked, this, [this, index] { selectPage(index); });
    }
    tab->SetChosen(index == m_current);
    tab->setGeometry(geometry);
    tab->show();
}

void PageControl::dropTab(int index) {
    // The slot is emptied at once, so showTab() makes a new button if the tab comes back before
    // the old one is deleted.
    if (TabButton* tab = std::exchange(m_tabs[static_cast<size_t>(index)], nullptr)) {
        // Later: it may be the tab whose click is being handled.
        tab->hide();
        tab->deleteLater();
    }
}

void PageControl::selectPage(int index) {
    if (!page(index))
        return;
    if (index == currentIndex()) {
        // A click on the active tab emits nothing; its button is only made to look chosen again.
        if (TabButton* tab = m_tabs[static_cast<size_t>(index)])
            tab->SetChosen(true);
        return;
    }
    // The control that has the focus runs its exit step while its page is still the active one. The
    // focus waits in the tab strip, so a screen reader hears the page tab it moves to.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && currentPage() && currentPage()->isAncestorOf(focus))
        m_tabStrip->setFocus(Qt::OtherFocusReason);
    setCurrentIndex(index);
    // The strip holds the real focus, so the event names the tab for the screen reader. The tab is
    // looked up only now because setCurrentIndex() may just have created it.
    if (m_tabStrip->hasFocus() && QAccessible::isActive()) {
        if (TabButton* tab = m_tabs[static_cast<size_t>(index)]) {
            QAccessibleEvent chosen(tab, QAccessible::Focus);
            QAccessible::updateAccessibility(&chosen);
        }
    }
    // Sent last, so that a receiver asking for the current page gets the new one.
    Q_EMIT userChanged(index);
}

void PageControl::selectNext(bool forward) {
    if (m_pages.empty())
        return;
    const int n = count();
    // Adding n - 1 steps back without going negative: with 3 pages, back from 0 gives 2 % 3 = 2,
    // and forward from 2 gives 3 % 3 = 0.
    selectPage((currentIndex() + (forward ? 1 : n - 1)) % n);
}

void PageControl::setPlaceholderText(const QString& text) {
    m_placeholder->setText(text);
    showPlaceholderOrPages();
    scheduleLayout();
}

int PageControl::tabRows() const {
    layOutIfScheduled();
    return m_tabRows;
}

QRect PageControl::pageRect() const {
    layOutIfScheduled();
    return m_pageArea->geometry();
}

void PageControl::scheduleLayout() {
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void PageControl::layOutIfScheduled() const {
    // The getters are const but must answer from an up-to-date layout.
    if (m_layoutScheduled)
        const_cast<PageControl*>(this)->relayout();
}

bool PageControl::event(QEvent* event) {
    // Shown before the posted request came (or painted): laid out first all the same.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show ||
        event->type() == QEvent::Paint)
        layOutIfScheduled();
    return QWidget::event(event);
}

void PageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void PageControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The cached widths belong to the old font, so all are measured again before the rows are
    // wrapped.
    if (event->type() == QEvent::FontChange) {
        for (std::size_t i = 0; i < m_pages.size(); ++i) {
            const QSize size = TabButton::SizeFor(font(), m_pages[i]->caption());
            m_tabWidths[i] = size.width();
            m_tabHeight = size.height();
        }
        relayout();
    }
}

std::vector<std::vector<int>> PageControl::wrappedRows() const {
    // Tabs flow left to right and start a new row when the next one does not fit.
    const int width = this->width();
    std::vector<std::vector<int>> rows;
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        const int w = m_tabWidths[static_cast<size_t>(i)];
        // In a width of 300, tabs of 120, 100 and 90 wrap after the second, since 220 + 90 is too
        // much. The x > 0 test lets a tab wider than the control stand alone without an empty row
        // before it.
        if (rows.empty() || (x > 0 && x + w > width)) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back(i);
        x += w;
    }
    return rows;
}

void PageControl::relayout() {
    // Cleared first, so a change made from here on can post a new request.
    m_layoutScheduled = false;
    const int margin = FrameMargin();
    std::vector<std::vector<int>> rows = wrappedRows();
    const int rowsHeight = static_cast<int>(rows.size()) * m_tabHeight;
    // With height 400, margin 2, tab height 30 and a page room of 300, five rows leave 400 - 150 -
    // 4 = 246 and the tabs scroll; three rows leave 306 and stay wrapped.
    m_scrolling = m_pageRoom > 0 && rows.size() > 1 && height() - rowsHeight - 2 * margin < m_pageRoom;
    const int top = m_scrolling ? layOutScrollingRow() : layOutRows(std::move(rows));
    m_scrollBack->setVisible(m_scrolling);
    m_scrollForward->setVisible(m_scrolling);
    const int width = this->width();
    m_tabStrip->setGeometry(0, 0, width, top);
    m_pageArea->setGeometry(margin, top + margin, std::max(0, width - 2 * margin),
                            std::max(0, height() - top - 2 * margin));
    if (ConversionPage* page = currentPage())
        page->setGeometry(m_pageArea->rect());
    m_placeholder->setGeometry(rect());
    update();
}

int PageControl::layOutRows(std::vector<std::vector<int>> rows) {
    const int width = this->width();
    // As on a native multi-row tab control, the active tab's row sits next to the page.
    const int current = currentIndex();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (std::find(rows[r].begin(), rows[r].end(), current) != rows[r].end()) {
            // Rotating keeps the rows in cyclic order: with the active tab in B, A B C D becomes C
            // D A B.
            std::rotate(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(r + 1), rows.end());
            break;
        }
    }
    int y = 0;
    for (const std::vector<int>& row : rows) {
        int x = 0;
        for (int i : row) {
            const int w = m_tabWidths[static_cast<size_t>(i)];
            // Rows starting below the bottom edge get no buttons, yet still count in the returned
            // height.
            if (y < height())
                showTab(i, QRect(x, y, std::min(w, width), m_tabHeight));
            else
                dropTab(i);
            x += w;
        }
        y += m_tabHeight;
    }
    m_tabRows = static_cast<int>(rows.size());
    return y;
}

int PageControl::scrollingRoom() const {
    // Leaves two squares of tab height for the arrows: width 400 and tab height 30 give 340.
    return std::max(0, width() - 2 * m_tabHeight);
}

int PageControl::layOutScrollingRow() {
    const int room = scrollingRoom();
    m_firstTab = std::clamp(m_firstTab, 0, std::max(0, count() - 1));
    int x = 0;
    // Starting one before the first tab lets that tab pass the last == i - 1 test. Once a tab does
    // not fit, last stops advancing, so a narrower one further on cannot slip in and leave a gap.
    int last = m_firstTab - 1;
    for (int i = 0; i < count(); ++i) {
        const int w = m_tabWidths[static_cast<size_t>(i)];
        // The first tab of the row is shown even when it alone is wider than the room.
        if (i >= m_firstTab && last == i - 1 && (i == m_firstTab || x + w <= room)) {
            showTab(i, QRect(x, 0, std::min(w, room), m_tabHeight));
            x += w;
            last = i;
        } else {
            dropTab(i);
        }
    }
    m_scrollBack->setGeometry(room, 0, m_tabHeight, m_tabHeight);
    m_scrollForward->setGeometry(room + m_tabHeight, 0, m_tabHeight, m_tabHeight);
    m_scrollBack->setEnabled(m_firstTab > 0);
    // Forward stays enabled while some tab lies beyond the last one shown.
    m_scrollForward->setEnabled(last < count() - 1);
    m_tabRows = 1;
    return m_tabHeight;
}

void PageControl::showPlaceholderOrPages() {
    m_placeholder->setVisible(m_pages.empty() && !m_placeholder->text().isEmpty());
    m_pageArea->setVisible(!m_pages.empty());
}

void PageControl::paintEvent(QPaintEvent*) {
    if (m_pages.empty())
        return;
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    const QRect pages = m_pageArea->geometry();
    const int margin = FrameMargin();
    // Grows the rectangle by the margin relayout() left around the page area, so the frame is
    // drawn where that child widget does not cover it.
    option.rect = pages.adjusted(-margin, -margin, margin, margin);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

} // namespace tavrin::ui
