// The object grid: fixed columns over the catalog dataset of the chosen category.
#include "workbench/object_grid.h"

#include <QHeaderView>

namespace {

// The columns a catalog query may yield; the grid shows those present.
std::vector<GridColumn> objectColumns() {
    return {{"OBJ_NAME", QStringLiteral("对象名称"), 253, false},
            {"own_name", QStringLiteral("归属名称"), 169, false},
            {"is_active", QStringLiteral("有效"), 64, true}};
}

constexpr int kMinimumActiveWidth = 64;

}  // namespace

ObjectGrid::ObjectGrid(QWidget* parent) : QTableView(parent), m_model(new DataSetModel(this)) {
    m_model->setWantedColumns(objectColumns());
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(m_model, &DataSetModel::cursorMoved, this, &ObjectGrid::modelCursorMoved);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ObjectGrid::applyColumnWidths);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ObjectGrid::gridCurrentRowChanged);
}

void ObjectGrid::setDataSet(dataset::DataSet* data) {
    m_model->setDataSet(data);
}

std::vector<std::string> ObjectGrid::selectedTexts(const char* field) const {
    std::vector<std::string> texts;
    const dataset::DataSet* data = dataSet();
    if (!data || !data->active() || !selectionModel()) return texts;
    const int fieldIndex = data->fieldIndex(field);
    if (fieldIndex < 0) return texts;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        texts.push_back(data->valueAt(index.row() + 1, fieldIndex).text());
    return texts;
}

// A text column is as wide as its longest shown text needs when that is more than its own
// width: the script library's names are full paths.
void ObjectGrid::applyColumnWidths() {
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const GridColumn& shown = m_model->shownColumn(column);
        setColumnWidth(column, shown.check ? std::max(shown.width, kMinimumActiveWidth)
                                           : std::max(shown.width, sizeHintForColumn(column)));
    }
}

void ObjectGrid::keyboardSearch(const QString& search) {
    // The base class searches the current column: keep it on the first.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() != 0)
        selectionModel()->setCurrentIndex(m_model->index(current.row(), 0),
                                          QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
}

void ObjectGrid::modelCursorMoved() {
    const int row = m_model->currentRow();
    if (row >= 0 && row != currentIndex().row()) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        selectionModel()->setCurrentIndex(m_model->index(row, column),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    }
    emit recordPositionChanged(m_model->dataSet());
}

void ObjectGrid::gridCurrentRowChanged(const QModelIndex& current, const QModelIndex&) {
    if (current.isValid()) m_model->setCurrentRow(current.row());
}

QString RecordPositionText(const dataset::DataSet* data) {
    if (!data) return {};
    const int recNo = data->active() ? data->recNo() : 0;
    const int count = data->active() ? data->recordCount() : 0;
    return QStringLiteral("第 %1 / 共 %2").arg(recNo).arg(count);
}
