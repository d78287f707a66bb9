// The list grids' model and their combo-box editor.
#include "transfer/list_grid_model.h"

void ListGridModel::setColumns(std::vector<ListGridColumn> columns, std::function<int()> rowCount) {
    beginResetModel();
    m_columns = std::move(columns);
    m_rowCount = std::move(rowCount);
    endResetModel();
}

void ListGridModel::reset() {
    beginResetModel();
    endResetModel();
}

int ListGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_rowCount ? 0 : m_rowCount();
}

int ListGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ListGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const ListGridColumn& column = m_columns.at(static_cast<std::size_t>(index.column()));
    if (column.check) {
        if (role == Qt::CheckStateRole)
            return column.checked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) return column.text(index.row());
    return {};
}

bool ListGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    const ListGridColumn& column = m_columns.at(static_cast<std::size_t>(index.column()));
    if (!column.set) return false;
    if (column.check ? role != Qt::CheckStateRole : role != Qt::EditRole) return false;
    column.set(index.row(), column.check ? QVariant(value.toInt() == Qt::Checked) : value);
    emit dataChanged(index, index);
    return true;
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return m_columns.at(static_cast<std::size_t>(section)).caption;
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const ListGridColumn& column = m_columns.at(static_cast<std::size_t>(index.column()));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (column.set) flags |= column.check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

// A view's search by typing asks match() from the current cell: moving only the start to the
// search column keeps the view's rules (from the current row on, any case, wrapping, a pause
// starting a new search) and finds rows by name when a check box is current.
QModelIndexList ListGridModel::match(const QModelIndex& start, int role, const QVariant& value,
                                     int hits, Qt::MatchFlags flags) const {
    const bool redirect = start.isValid() && m_searchColumn >= 0 && m_searchColumn < columnCount();
    return QAbstractTableModel::match(redirect ? start.siblingAtColumn(m_searchColumn) : start,
                                      role, value, hits, flags);
}
