#include "ui/UnitGrid.h"

#include "platform/Big5.h"

#include <QAbstractTableModel>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <vector>

namespace tavrin::ui {

namespace {

class RunModel final : public QAbstractTableModel {
public:
    explicit RunModel(QObject* parent) : QAbstractTableModel(parent) {}

    void SetRun(const LineList& table, LineRun run) {
        beginResetModel();
        m_table = &table;
        m_start = run.start;
        m_lines.resize(std::min<std::size_t>(run.length, INT_MAX));
        std::iota(m_lines.begin(), m_lines.end(), 0u);
        endResetModel();
    }

    void Changed(std::size_t row, std::size_t line) {
        const auto shown = std::find(m_lines.begin(), m_lines.end(), line);
        if (row >= m_lines.size() || shown == m_lines.end())
            return;
        const std::size_t other = static_cast<std::size_t>(shown - m_lines.begin());
        std::swap(m_lines[row], m_lines[other]);
        for (const std::size_t r : {row, other})
            Q_EMIT dataChanged(index(static_cast<int>(r), 0), index(static_cast<int>(r), 4));
    }

    void Inserted(std::size_t row, std::size_t line) {
        row = std::min(row, m_lines.size());
        for (std::uint32_t& shown : m_lines) {
            if (shown >= line)
                ++shown;
        }
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(row), static_cast<std::uint32_t>(line));
        endInsertRows();
    }

    UnitRow Row(std::size_t row) const {
        // Lines outside the table (it changed after a cancel, unseen) show empty cells.
        if (!m_table || row >= m_lines.size() || m_start + m_lines[row] >= m_table->Count())
            return {};
        return RunToGrid(*m_table, {m_start + m_lines[row], 1}).front();
    }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return platform::FromBig5(
            Row(static_cast<std::size_t>(index.row()))[static_cast<std::size_t>(index.column())]);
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
    const LineList* m_table = nullptr;
    std::size_t m_start = 0;
    std::vector<std::uint32_t> m_lines; // the run's line shown in each row
};

RunModel* Model(QAbstractTableModel* model) {
    return static_cast<RunModel*>(model);
}

} // namespace

UnitGrid::UnitGrid(QWidget* parent) : QTableView(parent), m_model(new RunModel(this)) {
    setModel(m_model);
}

void UnitGrid::ShowRun(const LineList& table, LineRun run, std::size_t row) {
    Model(m_model)->SetRun(table, run);
    makeCurrent(row);
}

void UnitGrid::ChangedAt(std::size_t row, std::size_t line) {
    Model(m_model)->Changed(row, line);
    makeCurrent(row);
}

void UnitGrid::InsertedAt(std::size_t row, std::size_t line) {
    Model(m_model)->Inserted(row, line);
    makeCurrent(row);
}

void UnitGrid::makeCurrent(std::size_t row) {
    if (rowCount() == 0)
        return;
    const int current =
        static_cast<int>(std::min<std::size_t>(row, static_cast<std::size_t>(rowCount() - 1)));
    setCurrentCell(current, 0);
    scrollTo(m_model->index(current, 0));
}

int UnitGrid::rowCount() const {
    return m_model->rowCount();
}

int UnitGrid::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void UnitGrid::setCurrentCell(int row, int column) {
    setCurrentIndex(m_model->index(row, column));
    selectRow(row);
}

UnitRow UnitGrid::Row(std::size_t row) const {
    return Model(m_model)->Row(row);
}

QString UnitGrid::text(int row, int column) const {
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

} // namespace tavrin::ui
