// The table designer's column grid: the rows of dbc_field in field_pos order, edited in place;
// rows dragged onto another row move before it.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <vector>

class TableDesign;

class ColumnGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Grid columns in order: 项次, 主键, 字段名称, 字段别名, 字段类型, 长度, 精度, 可为空, 默认值,
    // 描述, 计算公式.
    enum Column { RecId, Key, Name, Alias, Type, Length, Prec, Null, Default, Desc, Computed,
                  ColumnCount };

    ColumnGridModel(TableDesign& design, QObject* parent = nullptr);

    // Rereads the rows after a change the grid did not make (loading, inserting, a merge).
    void refresh();
    // The record number (dbc_field) of a grid row, and back; 0 / -1 when absent.
    int recNoOfRow(int row) const;
    int rowOfRecNo(int recNo) const;
    // Read-only grids (script mode, a view shown) refuse edits; the key cell is never typed.
    void setReadOnly(bool on) { m_readOnly = on; }
    // A new view's grid: the columns of the table keep their types, sizes, nullability,
    // defaults and comments; only names and aliases are edited.
    void setViewMode(bool on) { m_viewMode = on; }
    const QIcon& keyIcon() const { return m_keyIcon; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    bool editable(int column) const;

    TableDesign& m_design;
    std::vector<int> m_order;  // recNo per grid row
    bool m_readOnly = false;
    bool m_viewMode = false;
    QIcon m_keyIcon;
};
