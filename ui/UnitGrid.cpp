/*
 * Shows the settings rules' rows in a table view without keeping a copy: the model fetches a row
 * whenever the view asks for a cell. The view cannot notice changes in those rows by itself, so
 * ShowRows has to be called after each one to reset the model and pick the current row again.
 * Cells too narrow for their text are detected on hover and shown in full as a tip.
 */
#include "ui/UnitGrid.h"

#include "core/UnitTable.h"
#include "platform/Big5.h"
#include "rules/SettingsMode.h"

#include <QAbstractTableModel>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <climits>

namespace tavrin::ui {

namespace {

class RowsModel final : public QAbstractTableModel {
public:
    RowsModel(const rules::SettingsMode& rows, QObject* parent) : QAbstractTableModel(parent), m_rows(rows) {}

    // The rows have already changed by now; the reset makes the view drop its old indexes and ask
    // for the row count again.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override {
        // A valid parent means a cell, and cells have no children in a flat table. The cap keeps
        // the count within Qt's int.
        return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(m_rows.RowCount(), INT_MAX));
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // The row number is used as it comes, so an index made before the rows shrank must not be
        // used here; Reset prevents that.
        return platform::FromBig5(
            m_rows.Row(static_cast<std::size_t>(index.row()))[static_cast<std::size_t>(index.column())]);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 5)
            return QAbstractTableModel::headerData(section, orientation, role);
        return platform::FromBig5(GridTitles()[static_cast<std::size_t>(section)]);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    // Not owned: the rows must outlive the grid that draws them.
    const rules::SettingsMode& m_rows;
};

} // namespace

UnitGrid::UnitGrid(const rules::SettingsMode& rows, QWidget* parent)
    : QTableView(parent), m_model(new RowsModel(rows, this)) {
    setModel(m_model);
}

void UnitGrid::ShowRows(std::size_t row) {
    static_cast<RowsModel*>(m_model)->Reset();
    // Without this return, an empty grid would turn -1 into a huge unsigned number below. With
    // four rows, a request for row 9 gives min(9, 3) = 3, the last one.
    if (rowCount() == 0)
        return;
    const int current =
        static_cast<int>(std::min<std::size_t>(row, static_cast<std::size_t>(rowCount() - 1)));
    setCurrentCell(current, 0);
    scrollTo(m_model->index(current, 0));
}

void UnitGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The table view tells screen readers its new current cell has the focus even while the keyboard
    // is elsewhere (the grid refilled as the quantity list moves): only the focused grid says so.
    if (hasFocus())
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
}

int UnitGrid::rowCount() const {
    // Called through the base class pointer, whose declaration supplies the default parent that
    // RowsModel's override lacks.
    return m_model->rowCount();
}

int UnitGrid::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void UnitGrid::setCurrentCell(int row, int column) {
    setCurrentIndex(m_model->index(row, column));
    // Selects the whole row, not just the cell made current.
    selectRow(row);
}

QString UnitGrid::text(int row, int column) const {
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

bool UnitGrid::isCut(int row, int column) const {
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid())
        return false;
    // The item delegate keeps this margin either side of the text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With a margin of 3, a column 100 wide leaves 94 for text: a text of 94 fits, one of 95 is
    // cut.
    return fontMetrics().horizontalAdvance(text(row, column)) > visualRect(index).width() - 2 * margin;
}

// Tool tip events are answered here and reported as handled either way. Passing the cell's
// rectangle makes the tip vanish once the mouse leaves that cell.
bool UnitGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid() && isCut(index.row(), index.column()))
        QToolTip::showText(help->globalPos(), text(index.row(), index.column()), viewport(),
                           visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

} // namespace tavrin::ui
