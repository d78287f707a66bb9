// The external-function dialog: declares a function with its arguments, or changes the entry
// point and library of an existing one.
#pragma once

#include <vector>

#include "designers/object_dialog.h"

class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QToolButton;

class TF_function : public ObjectDialog {
    Q_OBJECT

public:
    // stored.name empty: a new function. The stored arguments fill the grid, read-only.
    TF_function(QWidget* owner, FunctionFields stored, Tdatabase_rec& database,
                SqlTabOpener openSqlTab);

    const FunctionFields& stored() const { return m_stored; }
    // The grid's rows as BuildArgumentList reads them.
    std::vector<FunctionArgument> gridArguments() const;

protected slots:
    void btn_okClick() override;

private slots:
    // The navigator's insert: before the current row while Ctrl is held, else at the end.
    void nav_insertClick();
    void nav_deleteClick();
    void nav_postClick();

private:
    void buildFields();
    void buildArgumentGrid();
    void FormShow();
    void dbc_paramAfterInsert(int row);
    void renumberRows();
    void addGridRow(int row, const FunctionArgument& argument);

    FunctionFields m_stored;

    QLineEdit* edt_name = nullptr;
    QLineEdit* edt_entry = nullptr;
    QLineEdit* edt_model = nullptr;
    QPlainTextEdit* edt_remark = nullptr;
    QWidget* cxGrid3 = nullptr;
    QTableWidget* cxGrid3DBTableView1 = nullptr;
    QToolButton* nav_insert = nullptr;
    QToolButton* nav_delete = nullptr;
    QToolButton* nav_post = nullptr;
};
