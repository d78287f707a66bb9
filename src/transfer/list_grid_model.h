// Grids over the transfer lists: a table model whose columns read and write list rows through
// functions.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

// One grid column: a check box ('Y' checked) or a text, editable when it has a setter.
struct ListGridColumn {
    QString caption;
    bool check = false;
    std::function<QString(int row)> text;
    std::function<bool(int row)> checked;
    std::function<void(int row, const QVariant& value)> set;  // empty: read-only
};

class ListGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ListGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The rows are counted by `rowCount`; call reset() whenever the list changes underneath.
    void setColumns(std::vector<ListGridColumn> columns, std::function<int()> rowCount);
    void reset();
    // Typing in a grid searches this column, whatever cell is current.
    void setSearchColumn(int column) { m_searchColumn = column; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

private:
    std::vector<ListGridColumn> m_columns;
    std::function<int()> m_rowCount;
    int m_searchColumn = -1;  // -1: the current cell's column
};

