#pragma once

#include "core/Conversion.h"
#include "core/LineList.h"
#include "core/UnitTable.h"

#include <QTableView>

class QAbstractTableModel;

namespace tavrin::ui {

// The unit grid: each row shows a line of a run of the table, split into its five cells as it is
// shown. Nothing but the line numbers is kept, so a quantity of a million units from a hand-made file
// costs no memory beside the table itself.
class UnitGrid final : public QTableView {
    Q_OBJECT
public:
    explicit UnitGrid(QWidget* parent = nullptr);

    // Shows the lines of `run` in table order (an empty run: no rows), with `row` current; `table`
    // must outlive what is shown and keep those lines until the next call.
    void ShowRun(const LineList& table, LineRun run, std::size_t row);
    // The table changed the run's line `line`, the first equal to row `row`; the change shows at
    // `row`, which becomes current (two equal lines trade places on the screen).
    void ChangedAt(std::size_t row, std::size_t line);
    // The table inserted a line at the run's line `line`; it shows at `row`, which becomes current.
    void InsertedAt(std::size_t row, std::size_t line);

    int rowCount() const;
    // The current row, or -1.
    int currentRow() const;
    // Makes the row current and selects it.
    void setCurrentCell(int row, int column);
    // A row's five cells, Big5, and one cell as shown.
    UnitRow Row(std::size_t row) const;
    QString text(int row, int column) const;

private:
    void makeCurrent(std::size_t row);

    QAbstractTableModel* m_model;
};

} // namespace tavrin::ui
