// The object tree of the main window: the registered databases and the script library, the
// connects and disconnects of databases, their category nodes and the tree's popup menu.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "foundation/database_rec.h"

class ObjectActions;
class ObjectGrid;
class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
namespace dataset {
class DataSet;
}

// A category node: its caption, the obj_kind code it sets and the catalog dataset it shows.
struct CategoryNode {
    const char* caption;
    std::uint8_t objKind;
    CatalogCategory category;
};
// In the order a connected database lists them; "编程" only when the database has p_object.
const std::array<CategoryNode, kCatalogCategoryCount>& CategoryNodes();
const CategoryNode* FindCategoryNode(const QString& caption);

inline constexpr const char* kDatabaseRootText = "数据库";
inline constexpr const char* kLibraryRootText = "脚本库";

// The parts of the main window the tree drives.
struct ObjectTreeParts {
    QWidget* window = nullptr;  // owner of the records and dialogs
    QTreeWidget* tv_left = nullptr;
    QComboBox* cmb_database = nullptr;
    ObjectGrid* grid = nullptr;
    QTabWidget* pg_main = nullptr;
    QWidget* tab_object = nullptr;
    dataset::DataSet* dbc_m = nullptr;  // the master table "databases"
};

class ObjectTree : public QObject {
    Q_OBJECT

public:
    explicit ObjectTree(const ObjectTreeParts& parts);

    // Reads the registered databases and builds the two roots.
    void BuildTreeRoots();
    // True for a category node or the library root; the object page becomes active.
    bool SelectCategory(QTreeWidgetItem* node, bool refresh);

    // The record of the database last selected; null for none and for the script library.
    Tdatabase_rec* currentDatabase() const { return m_current; }
    bool libraryCurrent() const { return m_libraryCurrent; }
    QTreeWidgetItem* databaseRoot() const { return m_databaseRoot; }
    QTreeWidgetItem* libraryRoot() const { return m_libraryRoot; }
    QMenu* popupMenu() const { return p_database; }
    // The object grid's popup and its actions; null when the tree is not the main window's.
    ObjectActions* objectActions() const { return m_objectActions; }

    // The data-transfer wizard, once one exists; until then "转移" stays disabled.
    using TransferWizard = std::function<void(QWidget* owner, Tdatabase_rec& target)>;
    void setTransferWizard(TransferWizard wizard) { m_transferWizard = std::move(wizard); }
    // The script library's rows for the grid, read anew when refresh is set or when they are
    // not read yet; null without a library. Throws when they cannot be read.
    using LibraryRows = std::function<dataset::DataSet*(bool refresh)>;
    void setLibraryRows(LibraryRows rows) { m_libraryRows = std::move(rows); }
    // What "转移" asks for its target: the main window's target database check.
    void setTargetDatabase(std::function<Tdatabase_rec*()> require) {
        m_requireTarget = std::move(require);
    }

public slots:
    void tv_leftClick();
    void tv_leftDblClick();
    void p_connectionClick();
    void p_refreshClick();
    void p_databasePopup();
    void p_data_tranClick();

private:
    void buildPopupMenu();
    QAction* addMenuItem(const char* name, const char* caption);
    void ConnectDatabaseNode();
    void DisconnectDatabaseNode();
    void EditDatabaseEntry(int mode);
    bool autoLogin(Tdatabase_rec& rec, const QString& name);
    bool loginThroughDialog(const QString& name);
    void addCategoryNodes(QTreeWidgetItem* node, Tdatabase_rec& rec);
    void refreshDatabase(QTreeWidgetItem* node);
    void showCategory(Tdatabase_rec& rec, const CategoryNode& category, bool refresh);
    void selectInDatabaseBox();
    bool locateMasterRow(const QString& name);
    bool isDatabaseNode(const QTreeWidgetItem* node) const;
    bool isConnected(const QTreeWidgetItem* node) const;
    void showObjectPage();

    ObjectTreeParts m_parts;
    QTreeWidgetItem* m_databaseRoot = nullptr;
    QTreeWidgetItem* m_libraryRoot = nullptr;
    Tdatabase_rec* m_current = nullptr;
    bool m_libraryCurrent = false;
    TransferWizard m_transferWizard;
    std::function<Tdatabase_rec*()> m_requireTarget;
    LibraryRows m_libraryRows;
    ObjectActions* m_objectActions = nullptr;

    QMenu* p_database = nullptr;
    QAction* p_connection = nullptr;
    QAction* p_dbadd = nullptr;
    QAction* p_dbedit = nullptr;
    QAction* p_dbdelete = nullptr;
    QAction* p_dbproperty = nullptr;
    QAction* p_refresh = nullptr;
    QAction* p_data_tran = nullptr;
    QAction* p_separator1 = nullptr;
    QAction* p_separator2 = nullptr;
};
