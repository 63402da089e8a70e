#pragma once

#include <QTableView>

#include <cstddef>

class QAbstractTableModel;

namespace tavrin::rules {
class SettingsMode;
}

namespace tavrin::ui {

// The unit grid: it shows the settings rules' rows, each split into its five cells only when it is
// drawn, so a quantity of a million units from a hand-made file costs no widget items.
class UnitGrid final : public QTableView {
    Q_OBJECT
public:
    explicit UnitGrid(const rules::SettingsMode& rows, QWidget* parent = nullptr);

    // The rows changed; `row` becomes current (the last row when beyond).
    void ShowRows(std::size_t row);

    int rowCount() const;
    // The current row, or -1.
    int currentRow() const;
    // Makes the row current and selects it.
    void setCurrentCell(int row, int column);
    // One cell as shown.
    QString text(int row, int column) const;
    // The cell is too narrow for its whole text, which it then shows cut.
    bool isCut(int row, int column) const;

protected:
    // A cut cell shows its whole text as a tip while the mouse rests on it.
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    QAbstractTableModel* m_model;
};

} // namespace tavrin::ui
