// The column grid's model over the designer's dbc_field.
#include "designers/column_grid_model.h"

#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "designers/table_design.h"
#include "workbench/command_guard.h"
#include "workbench/qt_text.h"

namespace {

constexpr const char* kRowsMime = "application/x-velmora-column-rows";

struct GridField {
    const char* field;
    const char* caption;
    bool number;
};

// Indexed by ColumnGridModel::Column.
constexpr GridField kFields[] = {
    {"rec_id", "项次", true},          {"field_key", "主键", true},
    {"field_name", "字段名称", false}, {"field_alia", "字段别名", false},
    {"field_type", "字段类型", false}, {"field_length", "长度", true},
    {"field_prec", "精度", true},      {"field_null", "可为空", false},
    {"field_default", "默认值", false}, {"field_desc", "描述", false},
    {"computed", "计算公式", false},
};

// The key image: drawn, so it needs no image file.
QIcon drawnKeyIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 0), 2));
    p.setBrush(QColor(240, 190, 40));
    p.drawEllipse(QRectF(1, 4, 7, 7));
    p.drawLine(QPointF(8, 7.5), QPointF(15, 7.5));
    p.drawLine(QPointF(13, 7.5), QPointF(13, 11));
    return QIcon(pixmap);
}

}  // namespace

ColumnGridModel::ColumnGridModel(TableDesign& design, QObject* parent)
    : QAbstractTableModel(parent), m_design(design), m_keyIcon(drawnKeyIcon()) {
    m_order = m_design.ColumnOrder();
}

void ColumnGridModel::refresh() {
    beginResetModel();
    m_order = m_design.ColumnOrder();
    endResetModel();
}

int ColumnGridModel::recNoOfRow(int row) const {
    return row >= 0 && row < static_cast<int>(m_order.size()) ? m_order[row] : 0;
}

int ColumnGridModel::rowOfRecNo(int recNo) const {
    auto at = std::find(m_order.begin(), m_order.end(), recNo);
    return at == m_order.end() ? -1 : static_cast<int>(at - m_order.begin());
}

int ColumnGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int ColumnGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ColumnGridModel::data(const QModelIndex& index, int role) const {
    const int recNo = recNoOfRow(index.row());
    if (!recNo) return {};
    const dataset::DataSet& d = m_design.dbc_field;
    const int column = index.column();
    if (column == RecId) return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
    if (column == Key) {
        if (role == Qt::DecorationRole && IntAt(d, recNo, "field_key") == 1) return m_keyIcon;
        return {};
    }
    if (column == Null) {
        if (role == Qt::CheckStateRole)
            return TextAt(d, recNo, "field_null") == "N" ? Qt::Unchecked : Qt::Checked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // Names keep a blank that begins them, so that a cell committed unchanged stays the name.
    const std::string field = kFields[column].field;
    const bool name = field == "field_name" || field == "field_alia";
    return toQString(name ? NameAt(d, recNo, field) : TextAt(d, recNo, field));
}

QVariant ColumnGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kFields[section].caption)
                                                 : QVariant();
}

bool ColumnGridModel::editable(int column) const {
    switch (column) {
        case RecId:
        case Key: return false;
        case Type:
        case Length:
        case Prec:
        case Null:
        case Default:
        case Desc: return !m_viewMode;
        default: return true;
    }
}

Qt::ItemFlags ColumnGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                          Qt::ItemIsDropEnabled;
    if (m_readOnly || !editable(index.column())) return flags;
    if (index.column() == Null) return flags | Qt::ItemIsUserCheckable;
    return flags | Qt::ItemIsEditable;
}

bool ColumnGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int recNo = recNoOfRow(index.row());
    if (!recNo || m_readOnly || !editable(index.column())) return false;
    const GridField& field = kFields[index.column()];
    fb::Value stored;
    if (index.column() == Null && role == Qt::CheckStateRole) {
        stored = fb::Value::text(value.toInt() == Qt::Checked ? "Y" : "N");
    } else if (role != Qt::EditRole) {
        return false;
    } else if (field.number) {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok);
        stored = ok ? fb::Value::integer(number) : fb::Value();
    } else {
        stored = fb::Value::text(fromQString(value.toString()));
    }
    bool done = false;
    RunGuarded([&] {
        m_design.SetColumnValue(recNo, field.field, stored);
        done = true;
    });
    if (done) emit dataChanged(index, index);
    return done;
}

QStringList ColumnGridModel::mimeTypes() const { return {QString::fromLatin1(kRowsMime)}; }

// The dragged columns' names, in the order of the grid.
QMimeData* ColumnGridModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<int> rows;
    for (const QModelIndex& index : indexes)
        if (std::find(rows.begin(), rows.end(), index.row()) == rows.end())
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList names;
    for (int row : rows)
        names << toQString(NameAt(m_design.dbc_field, recNoOfRow(row), "field_name"));
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRowsMime), names.join(QChar('\n')).toUtf8());
    return data;
}

// A drop lands on a row, never between rows, and never on a dragged row itself.
bool ColumnGridModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int,
                                      int, const QModelIndex& parent) const {
    return !m_readOnly && action == Qt::MoveAction && parent.isValid() &&
           data->hasFormat(QString::fromLatin1(kRowsMime));
}

bool ColumnGridModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                   int column, const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    const QStringList names =
        QString::fromUtf8(data->data(QString::fromLatin1(kRowsMime))).split(QChar('\n'));
    const int target = recNoOfRow(parent.row());
    const std::string targetName = NameAt(m_design.dbc_field, target, "field_name");
    std::vector<std::string> moved;
    for (const QString& name : names)
        if (fromQString(name) != targetName) moved.push_back(fromQString(name));
    RunGuarded([&] { m_design.MoveColumns(moved, target); });
    refresh();
    // The rows are moved already: the view must not remove the dragged ones.
    return false;
}
