// The object grid's popup menu p_object: which actions each category offers, and the actions
// themselves (new, modify, script, view, query, delete with its confirmation).
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

#include "workbench/object_scripts.h"

class EditorTab;
class ObjectGrid;
class ObjectTree;
class QAction;
class QMenu;
class QWidget;
class TF_main;
class Tdatabase_rec;
namespace dataset {
class DataSet;
}
namespace fb {
class Connection;
}

// What the table designer is opened with: a new table (both names empty), a table (its
// name), one of its indexes, checks, triggers or keys (both names), a new view over a table
// (object name "view"), a view (object name "CREATE VIEW ..."), or the read-only script.
struct TableDesignRequest {
    Tdatabase_rec* database = nullptr;
    std::uint8_t kind = obj_kind::Table;  // the record's obj_kind when the action ran
    std::string tableName;
    std::string objectName;
    bool readOnly = false;
    std::string remark;  // the table's description; the designer does not use it
};

// The designers and dialogs live in a layer above the workbench, which registers them here.
// An action whose designer is not registered opens nothing.
struct ObjectDesigners {
    std::function<void(QWidget* owner, const TableDesignRequest& request)> openTable;  // modeless
    // Modal dialogs; empty names (and value 0) for a new object.
    std::function<void(QWidget* owner, Tdatabase_rec& database, const std::string& name)>
        openFunction;
    std::function<void(QWidget* owner, Tdatabase_rec& database, const std::string& name,
                       const std::string& message, const std::string& description)>
        openException;
    std::function<void(QWidget* owner, Tdatabase_rec& database, const std::string& name,
                       std::int64_t value, const std::string& description)>
        openGenerator;
};

class ObjectActions : public QObject {
    Q_OBJECT

public:
    ObjectActions(TF_main& window, ObjectTree& tree, ObjectGrid& grid);

    void setDesigners(ObjectDesigners designers) { m_designers = std::move(designers); }
    // Binds a query tab to the table it reads ("" for a view) before it runs, so a table's
    // rows open editable; without it the rows open on a result page.
    using EditTableBinder = std::function<void(EditorTab& tab, const std::string& table)>;
    void setEditTableBinder(EditTableBinder binder) { m_bindEditTable = std::move(binder); }
    // The script library's rows, deleted on the master connection; null while they are not
    // read, when library mode has no rows.
    void setLibrary(std::function<dataset::DataSet*()> rows) { m_libraryRows = std::move(rows); }

    QMenu* popupMenu() const { return p_object; }
    QMenu* batchMenu() const { return p_batch; }
    // "导入" and "运行" of the library's "批量": the window that owns the library handles them.
    QAction* importAction() const { return p_imput; }
    QAction* runAction() const { return P_run; }
    // Set by the confirmation dialog: the delete command only writes its statements.
    std::uint8_t OnlyGenerateSql = 0;

public slots:
    void p_objectPopup();
    void p_add_objClick();
    void P_des_objClick();
    void P_delete_objClick();
    void p_scriptClick();
    void p_viewClick();
    void p_view_objClick();

private:
    void buildPopupMenu();
    QAction* addMenuItem(QMenu* menu, const char* name, const char* caption);
    QAction* addSeparator(const char* name);
    void showPopup(const QPoint& at);

    // The record the actions work on: the tree's database, or null in library mode.
    Tdatabase_rec* currentRecord() const;
    bool libraryMode() const;
    std::uint8_t currentKind() const;
    dataset::DataSet* currentDataSet() const;
    fb::Connection* currentConnection() const;
    int currentRecNo() const;

    void ObjectAction(int action);
    void openNew(std::uint8_t kind, Tdatabase_rec& rec);
    void openModify(std::uint8_t kind, Tdatabase_rec& rec, const ObjectRow& row);
    void openScript(std::uint8_t kind, Tdatabase_rec& rec, const ObjectRow& row);
    void openTableDesigner(Tdatabase_rec& rec, const std::string& table, const std::string& object,
                           bool readOnly = false, const std::string& remark = {});
    void openFirebirdTab(const Tdatabase_rec& rec, std::uint8_t kind, const std::string& name,
                         const std::string& text);
    void BuildProcedureScript(Tdatabase_rec& rec, const std::string& name, bool isNew);
    void QueryObject();
    void ObjectDelete();
    std::string deleteSelected(dataset::DataSet& data, std::uint8_t kind,
                               const std::vector<std::pair<std::string, std::string>>& keys);
    std::vector<int> selectedRecNos() const;

    TF_main& m_window;
    ObjectTree& m_tree;
    ObjectGrid& m_grid;
    ObjectDesigners m_designers;
    EditTableBinder m_bindEditTable;
    std::function<dataset::DataSet*()> m_libraryRows;

    QMenu* p_object = nullptr;
    QAction* p_add_obj = nullptr;
    QAction* P_des_obj = nullptr;
    QAction* P_delete_obj = nullptr;
    QAction* p_obj_n1 = nullptr;
    QAction* p_script = nullptr;
    QAction* p_view = nullptr;
    QAction* p_view_obj = nullptr;
    QAction* p_obj_n2 = nullptr;
    QMenu* p_batch = nullptr;
    QAction* p_imput = nullptr;
    QAction* P_run = nullptr;
};
