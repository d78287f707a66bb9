// The object tree: roots, connects and disconnects, category nodes and the popup menu.
#include "workbench/object_tree.h"

#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

#include "foundation/connect.h"
#include "foundation/password_store.h"
#include "interpreter/registry.h"
#include "platform/rtl/ascii_case.h"
#include "workbench/command_guard.h"
#include "workbench/connection_use.h"
#include "workbench/f_database.h"
#include "workbench/f_main.h"
#include "workbench/make_child.h"
#include "workbench/object_actions.h"
#include "workbench/object_grid.h"

namespace {

// Each entry ties a node caption to the objKind code that showCategory writes into the record's
// obj_kind, and to the catalog dataset the grid shows. FindCategoryNode matches node text against
// these captions and the first match wins, so captions must stay distinct.
constexpr std::array<CategoryNode, kCatalogCategoryCount> kCategoryNodes{{
    {"表", 0, CatalogCategory::Tables},
    {"视图", 1, CatalogCategory::Views},
    {"过程", 3, CatalogCategory::Procedures},
    {"函数", 2, CatalogCategory::Functions},
    {"编程", 9, CatalogCategory::StoredPrograms},
    {"索引", 4, CatalogCategory::Indexes},
    {"约束", 7, CatalogCategory::ForeignKeys},
    {"验证", 5, CatalogCategory::Checks},
    {"触发器", 6, CatalogCategory::Triggers},
    {"异常", 12, CatalogCategory::Exceptions},
    {"序列", 11, CatalogCategory::Generators},
}};

// The order in which a connect reads the catalog; stored programs follow only with p_object.
constexpr std::array<CatalogCategory, 10> kConnectReadOrder{
    CatalogCategory::Tables,  CatalogCategory::Views,       CatalogCategory::Procedures,
    CatalogCategory::Functions, CatalogCategory::Indexes,   CatalogCategory::ForeignKeys,
    CatalogCategory::Checks,  CatalogCategory::Triggers,    CatalogCategory::Generators,
    CatalogCategory::Exceptions};

// Texts that "修改", "移除" and "属性" take for nodes other than a database.
constexpr std::array<const char*, 4> kNotEditableTexts{"数据库", "表", "视图", "过程"};

// Only blanks are stripped, not tabs or line breaks. For "  ab " first is 2 and last is 3, so the
// length is 3 - 2 + 1 = 2 and the result is "ab". An empty or all-blank text gives an empty
// string.
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads the dataset's current row, so callers must position it first; autoLogin does this with
// locateMasterRow.
std::string rowText(const dataset::DataSet& data, const char* field) {
    return data.value(field).text();
}

// Catalog names are CHAR columns, padded with blanks.
bool hasTable(const dataset::DataSet& tables, const std::string& name) {
    // A dataset without an obj_name field counts as having no such table instead of failing.
    const int field = tables.fieldIndex("obj_name");
    if (field < 0) return false;
    // Rows are numbered from 1 through recordCount. Each name is trimmed and compared without
    // ASCII case, so "P_OBJECT   " matches "p_object".
    for (int row = 1; row <= tables.recordCount(); ++row)
        if (rtl::sameAsciiNoCase(trimmed(tables.valueAt(row, field).text()), name)) return true;
    return false;
}

// The new item belongs to its parent node, so the pointer is not kept; DisconnectDatabaseNode
// frees these items with takeChildren and qDeleteAll.
void addChild(QTreeWidgetItem* node, const char* caption) {
    new QTreeWidgetItem(node, QStringList{QString::fromUtf8(caption)});
}

// Every listed category finds its own entry. The front entry is returned only for a value missing
// from the table, so callers always get a valid reference.
const CategoryNode& categoryOf(CatalogCategory category) {
    for (const CategoryNode& node : kCategoryNodes)
        if (node.category == category) return node;
    return kCategoryNodes.front();
}

}  // namespace

// Returns the static table itself, so references into it stay valid for the whole run.
const std::array<CategoryNode, kCatalogCategoryCount>& CategoryNodes() { return kCategoryNodes; }

// Each caption is converted from UTF-8 and compared with the node's text. Root texts, database
// names and empty text match nothing and give null.
const CategoryNode* FindCategoryNode(const QString& caption) {
    for (const CategoryNode& node : kCategoryNodes)
        if (caption == QString::fromUtf8(node.caption)) return &node;
    return nullptr;
}

// The popup menu is built before the context-menu handler can use p_database. ObjectActions exists
// only when the owner window is a TF_main; otherwise m_objectActions stays null.
ObjectTree::ObjectTree(const ObjectTreeParts& parts) : QObject(parts.window), m_parts(parts) {
    setObjectName("object_tree");
    buildPopupMenu();
    // The grid shows what the tree chose, so the grid's actions come with the tree.
    if (auto* window = qobject_cast<TF_main*>(parts.window))
        m_objectActions = new ObjectActions(*window, *this, *parts.grid);
    QTreeWidget* tree = m_parts.tv_left;
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt folds or unfolds a node after its double-click handler, which would fold again the
    // categories a connect has just added: the handler toggles a node itself instead.
    tree->setExpandsOnDoubleClick(false);
    connect(tree, &QTreeWidget::itemClicked, this, &ObjectTree::tv_leftClick);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &ObjectTree::tv_leftDblClick);
    // A right-click first makes the item under the pointer current, so p_databasePopup sets the
    // menu up for that node. A click on empty space keeps the previous current item. The menu
    // opens only if some non-separator action is still visible; on the library root every action
    // is hidden, so nothing pops up.
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = m_parts.tv_left->itemAt(at))
            m_parts.tv_left->setCurrentItem(item);
        p_databasePopup();
        bool anyVisible = false;
        for (QAction* action : p_database->actions())
            anyVisible = anyVisible || (action->isVisible() && !action->isSeparator());
        if (anyVisible) p_database->exec(m_parts.tv_left->viewport()->mapToGlobal(at));
    });
}

// The action is appended to the popup menu, so the menu's order is the order of these calls.
QAction* ObjectTree::addMenuItem(const char* name, const char* caption) {
    QAction* action = makeChild<QAction>(p_database, name);
    action->setText(QString::fromUtf8(caption));
    p_database->addAction(action);
    return action;
}

void ObjectTree::buildPopupMenu() {
    p_database = makeChild<QMenu>(m_parts.tv_left, "p_database");
    p_connection = addMenuItem("p_connection", "连接");
    p_separator1 = p_database->addSeparator();
    p_dbadd = addMenuItem("p_dbadd", "新增");
    p_dbedit = addMenuItem("p_dbedit", "修改");
    p_dbdelete = addMenuItem("p_dbdelete", "移除");
    p_dbproperty = addMenuItem("p_dbproperty", "属性");
    p_separator2 = p_database->addSeparator();
    p_refresh = addMenuItem("p_refresh", "刷新");
    p_data_tran = addMenuItem("p_data_tran", "转移");
    connect(p_connection, &QAction::triggered, this, &ObjectTree::p_connectionClick);
    connect(p_refresh, &QAction::triggered, this, &ObjectTree::p_refreshClick);
    connect(p_data_tran, &QAction::triggered, this, &ObjectTree::p_data_tranClick);
    // The item's mode is the registration dialog's.
    const std::pair<QAction*, int> modes[] = {{p_dbadd, 1}, {p_dbedit, 2}, {p_dbdelete, 0},
                                              {p_dbproperty, 4}};
    // Each lambda keeps its own copy of the mode, which stays valid after the loop ends.
    // EditDatabaseEntry treats mode 1 as the only one that needs no selected node.
    for (const auto& [action, mode] : modes)
        connect(action, &QAction::triggered, this,
                [this, mode = mode] { RunGuarded([&] { EditDatabaseEntry(mode); }); });
}

// Clearing the tree deletes every item, so no database or library selection can remain. The master
// dataset is closed and reopened so that its rows reflect the table as it is now. Each row adds
// one database node, in row order. The library root gets no children here, and only the database
// root is expanded.
void ObjectTree::BuildTreeRoots() {
    QTreeWidget* tree = m_parts.tv_left;
    tree->clear();
    m_current = nullptr;
    m_libraryCurrent = false;
    m_databaseRoot = new QTreeWidgetItem(tree, QStringList{QString::fromUtf8(kDatabaseRootText)});
    dataset::DataSet& master = *m_parts.dbc_m;
    if (master.active()) master.close();
    master.open();
    const int nameField = master.requireField("DATABASE_NM");
    for (int row = 1; row <= master.recordCount(); ++row)
        new QTreeWidgetItem(m_databaseRoot,
                            QStringList{toQString(master.valueAt(row, nameField).text())});
    m_libraryRoot = new QTreeWidgetItem(tree, QStringList{QString::fromUtf8(kLibraryRootText)});
    m_databaseRoot->setExpanded(true);
}

// A "表" node under database "db1" finds its category and a parent, so the record for "db1" becomes
// current, the grid shows its tables dataset, and the method returns true. Clicking "db1" itself
// matches no caption and is not the library root, so the record becomes current, the grid is left
// unchanged, and the method returns false. ConnectDatabaseNode uses that false to go on and
// connect.
bool ObjectTree::SelectCategory(QTreeWidgetItem* node, bool refresh) {
    if (!node || node->text(0).isEmpty()) return false;
    bool result = true;
    m_libraryCurrent = false;
    if (const CategoryNode* category = FindCategoryNode(node->text(0));
        category && node->parent()) {
        m_current = FindDatabaseRec(fromQString(node->parent()->text(0)));
        if (m_current) showCategory(*m_current, *category, refresh);
    } else if (node == m_libraryRoot) {
        m_current = nullptr;
        m_libraryCurrent = true;
        // Cleared first: rows that cannot be read leave the grid empty, not on another category.
        m_parts.grid->setDataSet(nullptr);
        if (m_libraryRows) m_parts.grid->setDataSet(m_libraryRows(refresh));
    } else {
        m_current = FindDatabaseRec(fromQString(node->text(0)));
        result = false;
    }
    showObjectPage();
    return result;
}

// obj_kind is set even without a refresh, so the record always tells which category the grid
// shows. With refresh set, an open dataset is reread and a closed one is opened; without it, the
// dataset is shown as it stands.
void ObjectTree::showCategory(Tdatabase_rec& rec, const CategoryNode& category, bool refresh) {
    rec.obj_kind = category.objKind;
    dataset::DataSet& data = rec.dataset(category.category);
    if (refresh) {
        if (data.active())
            data.refresh();
        else
            OpenCatalogDataset(rec, category.category);
    }
    m_parts.grid->setDataSet(&data);
}

void ObjectTree::showObjectPage() { m_parts.pg_main->setCurrentWidget(m_parts.tab_object); }

// The combo follows the tree only while a database is current and the object page is active. A
// name that is not in the combo (findText gives -1) leaves its selection unchanged.
void ObjectTree::selectInDatabaseBox() {
    if (!m_current || m_libraryCurrent) return;
    if (m_parts.pg_main->currentWidget() != m_parts.tab_object) return;
    const int index = m_parts.cmb_database->findText(toQString(m_current->name));
    if (index >= 0) m_parts.cmb_database->setCurrentIndex(index);
}

// A single click only selects. It never connects, and since refresh is false the datasets are
// shown as they are.
void ObjectTree::tv_leftClick() {
    RunGuarded([&] {
        QTreeWidgetItem* node = m_parts.tv_left->currentItem();
        if (!node) return;
        SelectCategory(node, false);
        selectInDatabaseBox();
    });
}

// A node that already has children folds or unfolds first, as a double-click does anywhere
// in a tree; a node that gets its categories now is shown unfolded.
void ObjectTree::tv_leftDblClick() {
    if (QTreeWidgetItem* node = m_parts.tv_left->currentItem(); node && node->childCount() > 0)
        node->setExpanded(!node->isExpanded());
    // For a database that is already connected, this clears the grid and stops at its existing
    // children. For a category or the library root, it only selects.
    RunGuarded([&] { ConnectDatabaseNode(); });
}

// Empty text and the database root are ignored, while category and library nodes are handled by
// SelectCategory. For a database node the record is found or created, and connecting is tried in
// order: an automatic login, then the registration dialog in mode 3. A node that already has
// category nodes stops after that. Only a connected record gets category nodes and becomes
// current.
void ObjectTree::ConnectDatabaseNode() {
    QTreeWidgetItem* node = m_parts.tv_left->currentItem();
    if (!node) return;
    m_current = nullptr;
    m_libraryCurrent = false;
    const QString name = node->text(0);
    if (name.isEmpty() || node == m_databaseRoot) return;
    if (SelectCategory(node, false)) {
        selectInDatabaseBox();
        return;
    }
    m_parts.grid->setDataSet(nullptr);
    Tdatabase_rec& rec =
        GetDatabaseRec(fromQString(name), static_cast<int>(m_parts.window->children().size()));
    // autoLogin returns true when no automatic connect is wanted, so the dialog is tried next. It
    // returns false only after it has shown an error.
    if (!rec.connection.connected() && !autoLogin(rec, name)) return;
    if (!rec.connection.connected() && !loginThroughDialog(name)) return;
    if (node->childCount() > 0) return;
    if (rec.connection.connected()) {
        addCategoryNodes(node, rec);
        m_current = &rec;
    }
    selectInDatabaseBox();
}

// Moves dbc_m's current row onto the matching DATABASE_NM. The rowText reads and the dialogs that
// follow depend on this row, so they must come after a successful locate.
bool ObjectTree::locateMasterRow(const QString& name) {
    return m_parts.dbc_m->locate("DATABASE_NM", fb::Value::text(fromQString(name)));
}

// False when an automatic connect failed: its error has been shown and nothing goes on.
bool ObjectTree::autoLogin(Tdatabase_rec& rec, const QString& name) {
    const dataset::DataSet& master = *m_parts.dbc_m;
    // A missing master row, or AUTO_LOGIN other than "Y", is not an error. The method returns true
    // without connecting.
    if (!locateMasterRow(name) || rowText(master, "AUTO_LOGIN") != "Y") return true;
    // An empty DATABASE_PATH, after trimming, falls back to the node's name.
    std::string database = trimmed(rowText(master, "DATABASE_PATH"));
    if (database.empty()) database = fromQString(name);
    std::string error;
    ConnectDbExpress(rec.connection, rowText(master, "SERVER_IP"), database,
                     rowText(master, "USER_NO"), DecipherPassword(rowText(master, "PASSWORD")),
                     error);
    // Failure is judged by the error text, not by the connection's state.
    if (!error.empty()) {
        ShowMessageDialog(DialogType::Error, toQString(error), {DialogButton::Yes});
        return false;
    }
    // Programs name a database by its lower-case name; the entry outlives disconnects.
    const std::string connectionName = rtl::lowerAscii(fromQString(name));
    // The entry is added only for a live connection, and only once per lower-case name.
    if (rec.connection.connected() && !ConnectionList.find(connectionName))
        ConnectionList.add(connectionName, &rec.connection);
    return true;
}

// Returns true only when the dialog is accepted. The caller then checks the connection again.
bool ObjectTree::loginThroughDialog(const QString& name) {
    if (!locateMasterRow(name)) return false;
    TF_database dialog(m_parts.window, 3, m_databaseRoot, *m_parts.dbc_m, m_parts.tv_left);
    return dialog.exec() == QDialog::Accepted;
}

// All ten reads in kConnectReadOrder happen before any node is added, so the tables dataset is
// open when hasTable looks for p_object. Nodes follow the CategoryNodes order, with "编程" placed
// after the functions.
void ObjectTree::addCategoryNodes(QTreeWidgetItem* node, Tdatabase_rec& rec) {
    const QString name = toQString(rec.name);
    if (m_parts.cmb_database->findText(name) < 0) m_parts.cmb_database->addItem(name);
    for (CatalogCategory category : kConnectReadOrder) OpenCatalogDataset(rec, category);
    for (CatalogCategory category : {CatalogCategory::Tables, CatalogCategory::Views,
                                     CatalogCategory::Procedures, CatalogCategory::Functions})
        addChild(node, categoryOf(category).caption);
    // Stored programs live in the database's own p_object; without it there is nothing to list.
    if (hasTable(rec.dataset(CatalogCategory::Tables), "p_object")) {
        OpenCatalogDataset(rec, CatalogCategory::StoredPrograms);
        addChild(node, categoryOf(CatalogCategory::StoredPrograms).caption);
    }
    for (CatalogCategory category : {CatalogCategory::Indexes, CatalogCategory::ForeignKeys,
                                     CatalogCategory::Checks, CatalogCategory::Triggers,
                                     CatalogCategory::Exceptions, CatalogCategory::Generators})
        addChild(node, categoryOf(category).caption);
    node->setExpanded(true);
}

void ObjectTree::p_connectionClick() {
    RunGuarded([&] { DisconnectDatabaseNode(); });
}

// A node without children is taken as disconnected and is connected instead. A connection still in
// use shows a notice and changes nothing. Otherwise the grid is cleared, the category nodes are
// deleted and the combo entry is removed, so the next connect builds them again.
void ObjectTree::DisconnectDatabaseNode() {
    QTreeWidgetItem* node = m_parts.tv_left->currentItem();
    if (!node) return;
    if (node->childCount() == 0) {
        ConnectDatabaseNode();
        return;
    }
    SelectCategory(node, false);
    if (m_current && ConnectionInUse(&m_current->connection)) {
        ShowMessageDialog(DialogType::Information, QString::fromUtf8(kConnectionBusyText),
                          {DialogButton::Ok});
        return;
    }
    // The record, its rows and its ConnectionList entry stay for the next connect.
    if (m_current) m_current->connection.disconnect();
    m_current = nullptr;
    m_parts.grid->setDataSet(nullptr);
    qDeleteAll(node->takeChildren());
    const int index = m_parts.cmb_database->findText(node->text(0));
    if (index >= 0) m_parts.cmb_database->removeItem(index);
}

void ObjectTree::p_refreshClick() {
    RunGuarded([&] {
        QTreeWidgetItem* node = m_parts.tv_left->currentItem();
        // Root nodes have no parent and are ignored. A node without children, either a category or
        // an unconnected database, goes to SelectCategory with refresh set.
        if (!node || !node->parent()) return;
        if (node->childCount() == 0) {
            SelectCategory(node, true);
            return;
        }
        refreshDatabase(node);
    });
}

// Every category in the order of its node: the grid ends on the last one.
void ObjectTree::refreshDatabase(QTreeWidgetItem* node) {
    // With eleven category nodes, each dataset is reread or opened in turn. Because showCategory
    // sets the grid every time, obj_kind and the grid end on "序列".
    Tdatabase_rec* rec = FindDatabaseRec(fromQString(node->text(0)));
    if (!rec) return;
    m_current = rec;
    m_libraryCurrent = false;
    for (int i = 0; i < node->childCount(); ++i)
        if (const CategoryNode* category = FindCategoryNode(node->child(i)->text(0)))
            showCategory(*rec, *category, true);
    showObjectPage();
}

void ObjectTree::EditDatabaseEntry(int mode) {
    // Mode 1 (add) needs no node. For the other modes the method returns silently when nothing is
    // selected, when the text is one of kNotEditableTexts, or when no master row has that name.
    // The dialog therefore always opens on the located row.
    if (mode != 1) {
        QTreeWidgetItem* node = m_parts.tv_left->currentItem();
        if (!node) return;
        for (const char* text : kNotEditableTexts)
            if (node->text(0) == QString::fromUtf8(text)) return;
        if (!locateMasterRow(node->text(0))) return;
    }
    TF_database dialog(m_parts.window, mode, m_databaseRoot, *m_parts.dbc_m, m_parts.tv_left);
    dialog.exec();
}

// Database nodes are exactly the direct children of the database root.
bool ObjectTree::isDatabaseNode(const QTreeWidgetItem* node) const {
    return node && node->parent() == m_databaseRoot;
}

bool ObjectTree::isConnected(const QTreeWidgetItem* node) const {
    // The node must not be null. A name with no record counts as unconnected.
    const Tdatabase_rec* rec = FindDatabaseRec(fromQString(node->text(0)));
    return rec && rec->connection.connected();
}

void ObjectTree::p_databasePopup() {
    QTreeWidgetItem* node = m_parts.tv_left->currentItem();
    // Every action is first reset to hidden and enabled, so state from the previous node does not
    // carry over. What then shows: nothing for no node or the library root, only "新增" on the
    // database root, only "刷新" on other non-database nodes, and every action on a database node. A
    // connected database shows "断开", keeps "刷新" enabled, disables "修改" and "移除", and enables "转移"
    // only when a wizard is set.
    for (QAction* action : p_database->actions()) {
        action->setVisible(false);
        action->setEnabled(true);
    }
    if (!node || node == m_libraryRoot) return;
    if (node == m_databaseRoot) {
        p_dbadd->setVisible(true);
        return;
    }
    if (!isDatabaseNode(node)) {
        p_refresh->setVisible(true);
        return;
    }
    for (QAction* action : p_database->actions()) action->setVisible(true);
    const bool connected = isConnected(node);
    p_connection->setText(connected ? QStringLiteral("断开") : QStringLiteral("连接"));
    p_refresh->setEnabled(connected);
    p_data_tran->setEnabled(connected && m_transferWizard != nullptr);
    p_dbedit->setEnabled(!connected);
    p_dbdelete->setEnabled(!connected);
}

void ObjectTree::p_data_tranClick() {
    // Both hooks must be set. A null target from m_requireTarget runs no wizard.
    if (!m_transferWizard || !m_requireTarget) return;
    RunGuarded([&] {
        if (Tdatabase_rec* target = m_requireTarget()) m_transferWizard(m_parts.window, *target);
    });
}
