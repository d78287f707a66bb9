// A table model over an in-memory dataset: it translates rows and fields for a QTableView and
// follows the dataset's notifications; it never reads from the database itself.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/dataset/data_set.h"

// A column a grid wants when the dataset has that field (found without regard to case).
struct GridColumn {
    std::string field;
    QString caption;
    int width = 100;
    bool check = false;  // a check box: checked for "Y", unchecked otherwise
};

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;

    // With wanted columns only those the dataset yields are shown, in that order; with none,
    // every field under its own name.
    void setWantedColumns(std::vector<GridColumn> columns);
    // Null shows nothing. A dataset that goes while shown leaves the model showing nothing.
    void setDataSet(dataset::DataSet* data);
    dataset::DataSet* dataSet() const { return m_data; }
    // Shows a dataset the model keeps until it is destroyed (a result page's own copy).
    void setOwnedDataSet(std::unique_ptr<dataset::DataSet> data);

    const GridColumn& shownColumn(int column) const { return m_shown.at(column); }
    // The dataset's field a shown column reads.
    int fieldOfColumn(int column) const { return m_fieldOfColumn.at(column); }
    // The dataset's cursor as a 0-based row, -1 without one.
    int currentRow() const;
    // Moves the dataset's cursor (a click in the grid).
    void setCurrentRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The cursor moved, or the rows were read anew: the record position may have changed.
    void cursorMoved();

private:
    void datasetEvent(dataset::Event event);
    void rebuildColumns();
    void showDataSet(dataset::DataSet* data);

    // Declared first so it goes last: the model unsubscribes before its own copy is freed.
    std::unique_ptr<dataset::DataSet> m_owned;
    dataset::DataSet* m_data = nullptr;
    dataset::Subscription m_subscription;
    std::vector<GridColumn> m_wanted;
    std::vector<GridColumn> m_shown;
    std::vector<int> m_fieldOfColumn;
    int m_rowCount = 0;  // as the view was last told
};

// Copies the fields and rows of a dataset into an empty one, e.g. a result page that must
// outlive the run that lent its rows. The source's cursor is left where it was.
void CopyDataSetRows(const dataset::DataSet& source, dataset::DataSet& target);
