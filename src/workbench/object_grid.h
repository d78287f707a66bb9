// The object grid of the main window: the rows of the category chosen in the tree.
#pragma once

#include <QTableView>
#include <QString>
#include <string>
#include <vector>

#include "workbench/dataset_model.h"

class ObjectGrid : public QTableView {
    Q_OBJECT

public:
    explicit ObjectGrid(QWidget* parent = nullptr);

    // Null clears the grid.
    void setDataSet(dataset::DataSet* data);
    dataset::DataSet* dataSet() const { return m_model->dataSet(); }
    DataSetModel* dataSetModel() const { return m_model; }
    // The field's texts in the selected rows, in the order the rows were selected; none
    // without rows or without that field.
    std::vector<std::string> selectedTexts(const char* field) const;

    // Typing searches the first column, whichever column is current.
    void keyboardSearch(const QString& search) override;

signals:
    // The shown dataset scrolled or was read anew; null when the grid shows nothing.
    void recordPositionChanged(dataset::DataSet* data);

private slots:
    void modelCursorMoved();
    void gridCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    void applyColumnWidths();

    DataSetModel* m_model;
};

// The text of the status bar's record position: "第 n / 共 m"; empty for no dataset.
QString RecordPositionText(const dataset::DataSet* data);
