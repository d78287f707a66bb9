// Rows and fields of an in-memory dataset as a Qt table model.
#include "workbench/dataset_model.h"

#include <algorithm>

#include "workbench/qt_text.h"

namespace {

// A row of a grid is one line high: a text of several lines shows its first.
QString firstLine(const QString& text) {
    const auto end =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    return end == text.end() ? text : text.left(end - text.begin());
}

}  // namespace

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() = default;

void DataSetModel::setWantedColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    m_wanted = std::move(columns);
    rebuildColumns();
    endResetModel();
}

void DataSetModel::setDataSet(dataset::DataSet* data) {
    if (data != m_data) showDataSet(data);
}

void DataSetModel::showDataSet(dataset::DataSet* data) {
    beginResetModel();
    m_subscription.reset();
    m_data = data;
    if (m_data) m_subscription = m_data->subscribe([this](dataset::Event e) { datasetEvent(e); });
    rebuildColumns();
    endResetModel();
    emit cursorMoved();
}

void DataSetModel::setOwnedDataSet(std::unique_ptr<dataset::DataSet> data) {
    setDataSet(data.get());
    m_owned = std::move(data);
}

void DataSetModel::rebuildColumns() {
    m_shown.clear();
    m_fieldOfColumn.clear();
    m_rowCount = m_data && m_data->active() ? m_data->recordCount() : 0;
    if (!m_data || !m_data->active()) return;
    if (m_wanted.empty()) {
        for (int field = 0; field < m_data->fieldCount(); ++field) {
            m_shown.push_back({m_data->fieldDef(field).name,
                               toQString(m_data->fieldDef(field).name), 100, false});
            m_fieldOfColumn.push_back(field);
        }
        return;
    }
    for (const GridColumn& column : m_wanted) {
        const int field = m_data->fieldIndex(column.field);
        if (field < 0) continue;
        m_shown.push_back(column);
        m_fieldOfColumn.push_back(field);
    }
}

void DataSetModel::datasetEvent(dataset::Event event) {
    if (event == dataset::Event::Gone) {
        showDataSet(nullptr);
        return;
    }
    if (event == dataset::Event::Scrolled) {
        emit cursorMoved();
        return;
    }
    // A row posted or its edit cancelled keeps the rows and fields: only values change, and
    // the view keeps its current cell and its open editor (a reset would close the editor that
    // the view is about to commit, and forget the cell the user just moved to).
    const bool valuesOnly = event == dataset::Event::Posted || event == dataset::Event::Cancelled;
    if (valuesOnly && m_data->active() && m_data->recordCount() == m_rowCount) {
        if (m_rowCount > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
        emit cursorMoved();
        return;
    }
    // Opening, closing, filtering, inserting and deleting change rows and fields alike: the
    // view is told everything anew, which costs little for grids of catalog rows.
    beginResetModel();
    rebuildColumns();
    endResetModel();
    emit cursorMoved();
}

int DataSetModel::currentRow() const {
    return m_data && m_data->active() ? m_data->recNo() - 1 : -1;
}

void DataSetModel::setCurrentRow(int row) {
    if (!m_data || !m_data->active() || row < 0 || row == currentRow()) return;
    m_data->setRecNo(row + 1);
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_data || index.row() >= m_rowCount) return {};
    const GridColumn& column = m_shown.at(index.column());
    const fb::Value& value = m_data->valueAt(index.row() + 1, m_fieldOfColumn.at(index.column()));
    if (column.check) {
        if (role != Qt::CheckStateRole) return {};
        return value.text() == "Y" ? Qt::Checked : Qt::Unchecked;
    }
    switch (role) {
        case Qt::DisplayRole: return firstLine(toQString(value.toText()));
        case Qt::TextAlignmentRole:
            if (value.kind() == fb::Value::Kind::Integer || value.kind() == fb::Value::Kind::Float)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default: return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columnCount()) return {};
    return m_shown.at(section).caption;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Shown as a check box, never toggled: the grid does not edit.
    if (m_shown.at(index.column()).check) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// The rows go in as one read result: appending them one by one would log each as a change.
void CopyDataSetRows(const dataset::DataSet& source, dataset::DataSet& target) {
    fb::ResultSet rows;
    rows.fields = source.fieldDefs();
    rows.rows.reserve(source.recordCount());
    for (int row = 1; row <= source.recordCount(); ++row) {
        fb::Row values;
        values.reserve(source.fieldCount());
        for (int field = 0; field < source.fieldCount(); ++field)
            values.push_back(source.valueAt(row, field));
        rows.rows.push_back(std::move(values));
    }
    target.open(std::move(rows));
}
