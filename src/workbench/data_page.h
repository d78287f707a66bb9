// The data page of an editor tab bound to a table (tab_table): its grid over the editable rows,
// and the popup p_data_edit with the editing commands and the export, which read-only result
// grids share for "导出".
#pragma once

#include <QMenu>
#include <QString>
#include <QWidget>
#include <string>

#include "workbench/editable_data.h"

class QAction;
class QTableView;
class EditableDataModel;

namespace fb {
class Connection;
}

// p_data_edit: on the editable grid every item; on a result grid only "导出".
class DataEditMenu final : public QMenu {
    Q_OBJECT

public:
    // Without data the menu serves a read-only result grid.
    DataEditMenu(QTableView* grid, EditableData* data);

    QAction* P_append = nullptr;
    QAction* p_insert = nullptr;
    QAction* p_edit = nullptr;
    QAction* p_delete = nullptr;
    QAction* p_split1 = nullptr;
    QAction* p_save = nullptr;
    QAction* p_cancel = nullptr;
    QAction* p_split2 = nullptr;
    QAction* p_output = nullptr;

private slots:
    void p_data_editPopup();
    void P_appendClick();
    void p_insertClick();
    void p_editClick();
    void p_deleteClick();
    void p_saveClick();
    void p_cancelClick();
    void p_outputClick();

private:
    void buildItems();
    void editCurrentCell();

    QTableView* m_grid;
    EditableData* m_data;
};

class DataPage final : public QWidget {
    Q_OBJECT

public:
    explicit DataPage(QWidget* parent);
    ~DataPage() override;

    // The tab's database (SetDebugDatabase).
    void setConnection(fb::Connection* connection) { m_data.setConnection(connection); }
    // Binds the page to the table; true when it is bound, so the tab shows this page instead
    // of its variable and message pages. Throws fb::Error from the catalog.
    bool SetEditTable(const std::string& table);
    bool bound() const { return m_data.bound(); }
    // Opens the select's rows for editing, asking for the table name when the select names
    // another; false when the user gave none. Throws UserError for the caller's error box.
    bool OpenEditableData(const QString& selectText);
    // True when the rows hold no edits, or the user lets them go ("是否需要撤销所做更改?").
    bool MayDropEdits();
    // "数据(" + table + ")": the caption the tab gives this page after opening.
    QString caption() const;

    EditableData& data() { return m_data; }
    QTableView* dgrid_table = nullptr;
    DataEditMenu* p_data_edit = nullptr;

private:
    void buildGrid();

    EditableData m_data;
    EditableDataModel* m_model = nullptr;
};

// Gives a read-only result grid (a DataSetModel over its rows) the popup with "导出".
void AttachDataPopup(QTableView* grid);

// Asks for a file through the main window's save dialog and writes the grid's rows there, its
// columns in the order shown; a name without extension gets ".xls".
void ExportGrid(QTableView* grid);
