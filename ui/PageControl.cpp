#include "PageControl.h"

#include "ConversionPage.h"
#include "Looks.h"
#include "TabButton.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace tavrin::ui {

namespace {
// Room the frame around the pages takes on each side.
int FrameMargin() {
    return std::max(1, Scaled(2));
}
} // namespace

PageControl::PageControl(QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)), m_stack(new QStackedWidget(this)),
      m_placeholder(new QLabel(this)) {
    setFocusPolicy(Qt::NoFocus);
    m_group->setExclusive(true);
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

int PageControl::currentIndex() const {
    return m_pages.empty() ? -1 : m_stack->currentIndex();
}

ConversionPage* PageControl::page(int index) const {
    return index >= 0 && index < count() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

ConversionPage* PageControl::currentPage() const {
    return page(currentIndex());
}

void PageControl::addPage(ConversionPage* page) {
    auto* tab = new TabButton(page->caption(), this);
    tab->setFont(font());
    const int index = count();
    m_pages.push_back(page);
    m_tabs.push_back(tab);
    m_group->addButton(tab, index);
    m_stack->addWidget(page);
    connect(tab, &QAbstractButton::clicked, this, [this, index] { selectPage(index); });
    if (index == 0)
        tab->setChecked(true);
    tab->show();
    relayout();
}

void PageControl::clear() {
    while (!m_pages.empty()) {
        delete m_pages.back();
        delete m_tabs.back();
        m_pages.pop_back();
        m_tabs.pop_back();
    }
    relayout();
}

void PageControl::setCurrentIndex(int index) {
    if (!page(index))
        return;
    m_stack->setCurrentIndex(index);
    m_tabs[static_cast<size_t>(index)]->setChecked(true);
    relayout();
}

void PageControl::selectPage(int index) {
    if (!page(index))
        return;
    if (index == currentIndex()) {
        m_tabs[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    // The control that has the focus runs its exit step while its page is still the active one.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && currentPage() && currentPage()->isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    setCurrentIndex(index);
    Q_EMIT userChanged(index);
}

void PageControl::selectNext(bool forward) {
    if (m_pages.empty())
        return;
    const int n = count();
    selectPage((currentIndex() + (forward ? 1 : n - 1)) % n);
}

void PageControl::setPlaceholderText(const QString& text) {
    m_placeholder->setText(text);
    relayout();
}

QRect PageControl::pageRect() const {
    return m_stack->geometry();
}

void PageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void PageControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        for (TabButton* tab : m_tabs)
            tab->setFont(font());
        relayout();
    }
}

void PageControl::relayout() {
    // Tabs flow left to right and start a new row when the next one does not fit.
    const int width = this->width();
    std::vector<std::vector<int>> rows;
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        const int w = m_tabs[static_cast<size_t>(i)]->sizeHint().width();
        if (rows.empty() || (x > 0 && x + w > width)) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back(i);
        x += w;
    }
    // As on a native multi-row tab control, the active tab's row sits next to the page.
    const int current = currentIndex();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (std::find(rows[r].begin(), rows[r].end(), current) != rows[r].end()) {
            std::rotate(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(r + 1), rows.end());
            break;
        }
    }
    int y = 0;
    for (const std::vector<int>& row : rows) {
        x = 0;
        int rowHeight = 0;
        for (int i : row) {
            TabButton* tab = m_tabs[static_cast<size_t>(i)];
            const QSize size = tab->sizeHint();
            tab->setGeometry(x, y, std::min(size.width(), width), size.height());
            x += size.width();
            rowHeight = std::max(rowHeight, size.height());
        }
        y += rowHeight;
    }
    m_tabRows = static_cast<int>(rows.size());
    const int top = y;
    const int margin = FrameMargin();
    m_stack->setGeometry(margin, top + margin, std::max(0, width - 2 * margin),
                         std::max(0, height() - top - 2 * margin));
    m_placeholder->setGeometry(rect());
    m_placeholder->setVisible(m_pages.empty() && !m_placeholder->text().isEmpty());
    m_stack->setVisible(!m_pages.empty());
    update();
}

void PageControl::paintEvent(QPaintEvent*) {
    if (m_pages.empty())
        return;
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    const QRect pages = m_stack->geometry();
    const int margin = FrameMargin();
    option.rect = pages.adjusted(-margin, -margin, margin, margin);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

} // namespace tavrin::ui
