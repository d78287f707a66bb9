// The field-mapping dialog "字段对照": which columns of one source table are copied, and into
// which target columns.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "transfer/transfer_lists.h"

class QPushButton;
class QTableView;
class ListGridModel;
class ListDelegate;

class TF_data_tran_field : public QDialog {
    Q_OBJECT

public:
    // Edits the rows `rows` of the wizard's column list in place; the check marks at once, the
    // target columns when "确定" is pressed.
    TF_data_tran_field(QWidget* owner, std::vector<transfer::ColumnEntry>& columns,
                       std::vector<int> rows, const std::vector<std::string>& targetColumns);

    // The target column shown beside each row (the dialog's own list).
    const std::vector<std::string>& shownTargets() const { return m_targets; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void btn_okClick();
    void tableview_fromTopRecordIndexChanged(int top);
    void tableview_toTopRecordIndexChanged(int top);

private:
    void buildGrids();
    void ShowFieldMap();
    void StoreFieldMap();

    std::vector<transfer::ColumnEntry>& m_columns;
    std::vector<int> m_rows;
    std::vector<std::string> m_targetColumns;
    std::vector<std::string> m_targets;
    bool m_shown = false;

    QTableView* tableview_from = nullptr;
    QTableView* tableview_to = nullptr;
    QPushButton* btn_ok = nullptr;
    ListGridModel* m_fromModel = nullptr;
    ListGridModel* m_toModel = nullptr;
    ListDelegate* m_toCombo = nullptr;
};
