// The object grid's popup menu and its actions.
#include "workbench/object_actions.h"

#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "foundation/database_rec.h"
#include "foundation/ddl_text.h"
#include "foundation/dm_data.h"
#include "platform/dataset/data_set.h"
#include "workbench/command_guard.h"
#include "workbench/editor_tab.h"
#include "workbench/f_dialog.h"
#include "workbench/f_main.h"
#include "workbench/make_child.h"
#include "workbench/object_grid.h"
#include "workbench/object_tree.h"
#include "workbench/script_runner.h"

namespace {

constexpr std::int8_t kFirebird = 0;
constexpr std::int8_t kMsServer = 1;
constexpr std::uint8_t kLocked = 1;
// The object whose script a tab was opened with: its database, kind and name.
constexpr const char* kObjectScript = "object_script";

bool kindIn(std::uint8_t kind, std::initializer_list<std::uint8_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool isTableObjectKind(std::uint8_t kind) {
    return kindIn(kind,
                  {obj_kind::Index, obj_kind::Check, obj_kind::Trigger, obj_kind::ForeignKey});
}

void setShown(std::initializer_list<QAction*> actions, bool shown) {
    for (QAction* action : actions) action->setVisible(shown);
}

void setEnabled(std::initializer_list<QAction*> actions, bool enabled) {
    for (QAction* action : actions) action->setEnabled(enabled);
}

// A statement of a generated script: the views' and plain indexes' drops come without a
// terminator, and two statements on two lines without one do not run as a script.
std::string terminated(const std::string& statement) {
    const auto last = statement.find_last_not_of(" \t\r\n");
    if (last == std::string::npos || statement[last] == ';') return statement;
    return statement + " ;";
}

std::int64_t wholeNumber(const std::string& text) {
    try {
        return text.empty() ? 0 : std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

ObjectActions::ObjectActions(TF_main& window, ObjectTree& tree, ObjectGrid& grid)
    : QObject(&grid), m_window(window), m_tree(tree), m_grid(grid) {
    setObjectName("object_actions");
    buildPopupMenu();
    m_grid.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_grid, &QWidget::customContextMenuRequested, this, &ObjectActions::showPopup);
}

QAction* ObjectActions::addMenuItem(QMenu* menu, const char* name, const char* caption) {
    QAction* action = makeChild<QAction>(menu, name);
    action->setText(QString::fromUtf8(caption));
    menu->addAction(action);
    return action;
}

QAction* ObjectActions::addSeparator(const char* name) {
    QAction* separator = makeChild<QAction>(p_object, name);
    separator->setSeparator(true);
    p_object->addAction(separator);
    return separator;
}

void ObjectActions::buildPopupMenu() {
    p_object = makeChild<QMenu>(&m_grid, "p_object");
    p_add_obj = addMenuItem(p_object, "p_add_obj", "新增");
    P_des_obj = addMenuItem(p_object, "P_des_obj", "修改");
    P_delete_obj = addMenuItem(p_object, "P_delete_obj", "删除");
    p_obj_n1 = addSeparator("p_obj_n1");
    p_script = addMenuItem(p_object, "p_script", "脚本");
    p_view = addMenuItem(p_object, "p_view", "视图");
    p_view_obj = addMenuItem(p_object, "p_view_obj", "查询");
    p_obj_n2 = addSeparator("p_obj_n2");
    // The script library's import and run; its unit connects them.
    p_batch = makeChild<QMenu>(p_object, "p_batch");
    p_batch->setTitle(QStringLiteral("批量"));
    p_object->addMenu(p_batch);
    p_imput = addMenuItem(p_batch, "p_imput", "导入");
    P_run = addMenuItem(p_batch, "P_run", "运行");
    connect(p_add_obj, &QAction::triggered, this, &ObjectActions::p_add_objClick);
    connect(P_des_obj, &QAction::triggered, this, &ObjectActions::P_des_objClick);
    connect(P_delete_obj, &QAction::triggered, this, &ObjectActions::P_delete_objClick);
    connect(p_script, &QAction::triggered, this, &ObjectActions::p_scriptClick);
    connect(p_view, &QAction::triggered, this, &ObjectActions::p_viewClick);
    connect(p_view_obj, &QAction::triggered, this, &ObjectActions::p_view_objClick);
}

void ObjectActions::showPopup(const QPoint& at) {
    p_objectPopup();
    const auto actions = p_object->actions();
    if (std::any_of(actions.begin(), actions.end(),
                    [](QAction* a) { return a->isVisible() && !a->isSeparator(); }))
        p_object->exec(m_grid.viewport()->mapToGlobal(at));
}

// --- the current record ---

Tdatabase_rec* ObjectActions::currentRecord() const {
    return m_tree.libraryCurrent() ? nullptr : m_tree.currentDatabase();
}

bool ObjectActions::libraryMode() const { return m_tree.libraryCurrent(); }

std::uint8_t ObjectActions::currentKind() const {
    if (libraryMode()) return obj_kind::Program;
    const Tdatabase_rec* rec = currentRecord();
    return rec ? rec->obj_kind : obj_kind::None;
}

dataset::DataSet* ObjectActions::currentDataSet() const {
    if (libraryMode()) return m_libraryRows ? m_libraryRows() : nullptr;
    Tdatabase_rec* rec = currentRecord();
    if (!rec) return nullptr;
    for (const CategoryNode& node : CategoryNodes())
        if (node.objKind == rec->obj_kind) return &rec->dataset(node.category);
    return nullptr;
}

fb::Connection* ObjectActions::currentConnection() const {
    if (libraryMode()) return Dm_Data ? &Dm_Data->ado_cnt_master : nullptr;
    Tdatabase_rec* rec = currentRecord();
    return rec ? &rec->connection : nullptr;
}

// The dataset's cursor; 0 when there is no row to act on.
int ObjectActions::currentRecNo() const {
    const dataset::DataSet* data = currentDataSet();
    return data && data->active() ? data->recNo() : 0;
}

// --- popup ---

void ObjectActions::p_objectPopup() {
    setEnabled({p_add_obj, P_des_obj, P_delete_obj, p_view_obj}, false);
    setShown({P_des_obj, p_view_obj, p_add_obj, p_obj_n1}, true);
    setShown({p_view, p_batch->menuAction(), p_script, p_obj_n2}, false);
    if (!libraryMode() && !currentRecord()) return;
    if (libraryMode()) {
        setEnabled({P_des_obj, P_delete_obj}, true);
        setShown({p_batch->menuAction(), p_obj_n2}, true);
        setShown({p_view_obj, p_add_obj, p_obj_n1}, false);
        return;
    }
    const std::uint8_t kind = currentKind();
    if (kind == obj_kind::Table || kind == obj_kind::View) {
        setEnabled({p_view_obj, P_des_obj, P_delete_obj, p_add_obj}, true);
        p_view->setVisible(true);
        p_script->setVisible(kind == obj_kind::Table);
    } else if (kindIn(kind, {obj_kind::Function, obj_kind::Procedure, obj_kind::Program,
                             obj_kind::Generator, obj_kind::Exception})) {
        setEnabled({P_des_obj, P_delete_obj, p_add_obj}, true);
    } else if (isTableObjectKind(kind)) {
        setEnabled({P_des_obj, P_delete_obj}, true);
        p_script->setVisible(true);
    }
}

void ObjectActions::p_add_objClick() {
    RunGuarded([&] { ObjectAction(1); });
}
void ObjectActions::P_des_objClick() {
    RunGuarded([&] { ObjectAction(2); });
}
void ObjectActions::p_scriptClick() {
    RunGuarded([&] { ObjectAction(3); });
}
void ObjectActions::P_delete_objClick() {
    RunGuarded([&] { ObjectDelete(); });
}
void ObjectActions::p_view_objClick() {
    RunGuarded([&] { QueryObject(); });
}

// --- new, modify, script ---

void ObjectActions::ObjectAction(int action) {
    const std::uint8_t kind = currentKind();
    Tdatabase_rec* rec = currentRecord();
    if (action == 1) {
        if (rec) openNew(kind, *rec);
        return;
    }
    const int recNo = currentRecNo();
    if (recNo <= 0) return;
    const ObjectRow row = ReadObjectRow(*currentDataSet(), recNo, kind);
    if (kind == obj_kind::Program) {
        if (action == 2) m_window.OpenEditorTab(row.name, row.data, "", kMsServer, kLocked);
        return;
    }
    if (!rec) return;
    if (action == 2)
        openModify(kind, *rec, row);
    else
        openScript(kind, *rec, row);
}

void ObjectActions::openNew(std::uint8_t kind, Tdatabase_rec& rec) {
    switch (kind) {
        case obj_kind::Table:
        case obj_kind::Index:
        case obj_kind::Check:
        case obj_kind::Trigger:
        case obj_kind::ForeignKey:
            openTableDesigner(rec, "", "");
            break;
        case obj_kind::View:
            m_window.OpenEditorTab("", ViewCreateTemplate(), "", kFirebird, kLocked);
            break;
        case obj_kind::Procedure:
            BuildProcedureScript(rec, "", true);
            break;
        case obj_kind::Program:
            m_window.OpenEditorTab("", "", "", kMsServer, kLocked);
            break;
        case obj_kind::Function:
            if (m_designers.openFunction) m_designers.openFunction(&m_window, rec, "");
            break;
        case obj_kind::Exception:
            if (m_designers.openException) m_designers.openException(&m_window, rec, "", "", "");
            break;
        case obj_kind::Generator:
            if (m_designers.openGenerator) m_designers.openGenerator(&m_window, rec, "", 0, "");
            break;
        default:
            break;
    }
}

void ObjectActions::openModify(std::uint8_t kind, Tdatabase_rec& rec, const ObjectRow& row) {
    switch (kind) {
        case obj_kind::Table:
            openTableDesigner(rec, row.table, "", false, row.remark);
            break;
        case obj_kind::Index:
        case obj_kind::Check:
        case obj_kind::Trigger:
        case obj_kind::ForeignKey:
            openTableDesigner(rec, row.table, row.name);
            break;
        case obj_kind::View:
            openFirebirdTab(rec, kind, row.name, ViewAlterScript(rec.connection, row.name));
            break;
        case obj_kind::Procedure:
            BuildProcedureScript(rec, row.name, false);
            break;
        case obj_kind::Function:
            if (m_designers.openFunction) m_designers.openFunction(&m_window, rec, row.name);
            break;
        case obj_kind::Exception:
            if (m_designers.openException)
                m_designers.openException(&m_window, rec, row.name, row.message, row.description);
            break;
        case obj_kind::Generator:
            if (m_designers.openGenerator)
                m_designers.openGenerator(&m_window, rec, row.name, wholeNumber(row.generatorId),
                                          row.description);
            break;
        default:
            break;
    }
}

// A table shows its generated script in the designer; a trigger its ALTER script. Indexes,
// checks and foreign keys have no script of their own to show.
void ObjectActions::openScript(std::uint8_t kind, Tdatabase_rec& rec, const ObjectRow& row) {
    if (kind == obj_kind::Table)
        openTableDesigner(rec, row.table, "", true, row.remark);
    else if (kind == obj_kind::Trigger)
        openFirebirdTab(rec, kind, row.name, TriggerAlterScript(rec.connection, row.name));
}

void ObjectActions::openTableDesigner(Tdatabase_rec& rec, const std::string& table,
                                      const std::string& object, bool readOnly,
                                      const std::string& remark) {
    if (m_designers.openTable)
        m_designers.openTable(&m_window, {&rec, rec.obj_kind, table, object, readOnly, remark});
}

// Tabs answer to a name without its case and outer blanks, so the tab of " LEAD" answers to
// LEAD, and a trigger's to a procedure of its name. A tab that holds another object's script
// stays as it is: this object's script opens in a tab of its own, named as the object.
void ObjectActions::openFirebirdTab(const Tdatabase_rec& rec, std::uint8_t kind,
                                    const std::string& name, const std::string& text) {
    auto* pages = m_window.findChild<QTabWidget*>("pg_main");
    const QVariant object =
        toQString(rec.name) + QChar('\n') + QString::number(kind) + QChar('\n') + toQString(name);
    std::vector<QWidget*> before;
    for (int i = 0; pages && i < pages->count(); ++i) {
        if (!name.empty() && pages->widget(i)->property(kObjectScript) == object) {
            pages->setCurrentIndex(i);
            return;
        }
        before.push_back(pages->widget(i));
    }
    m_window.OpenEditorTab(name, text, "", kFirebird, kLocked);
    EditorTab* tab = m_window.activeEditorTab();
    if (name.empty() || !tab) return;
    const bool opened = std::find(before.begin(), before.end(), tab->page()) == before.end();
    if (!opened && tab->page()->property(kObjectScript) != object) {
        m_window.OpenEditorTab("", text, "", kFirebird, kLocked);
        tab = m_window.activeEditorTab();
        if (!tab) return;
        tab->setCaptionName(toQString(name));
    }
    tab->page()->setProperty(kObjectScript, object);
}

void ObjectActions::BuildProcedureScript(Tdatabase_rec& rec, const std::string& name, bool isNew) {
    openFirebirdTab(rec, obj_kind::Procedure, name,
                    isNew ? ProcedureCreateTemplate() : ProcedureAlterScript(rec.connection, name));
}

// --- view designer ---

void ObjectActions::p_viewClick() {
    RunGuarded([&] {
        Tdatabase_rec* rec = currentRecord();
        const int recNo = currentRecNo();
        if (!rec || recNo <= 0) return;
        const std::uint8_t kind = rec->obj_kind;
        if (kind == obj_kind::Table) {
            openTableDesigner(*rec, ReadObjectRow(*currentDataSet(), recNo, kind).table, "view");
        } else if (kind == obj_kind::View) {
            const std::string name = ReadObjectRow(*currentDataSet(), recNo, kind).name;
            const std::string source = ViewSource(rec->connection, name);
            openTableDesigner(*rec, name,
                              "CREATE VIEW " +
                                  ObjectNameInSql(name, rec->connection.databaseDialect()) + " AS " +
                                  source);
        }
    });
}

// --- query ---

void ObjectActions::QueryObject() {
    Tdatabase_rec* rec = currentRecord();
    const std::uint8_t kind = currentKind();
    if (!rec || (kind != obj_kind::Table && kind != obj_kind::View)) return;
    const int recNo = currentRecNo();
    if (recNo <= 0) return;
    const ObjectRow row = ReadObjectRow(*currentDataSet(), recNo, kind);
    const std::string name = kind == obj_kind::Table ? row.table : row.name;
    const std::string answer = AskText("查询", "返回行数", "200");
    if (answer.empty()) return;
    const std::string statement =
        QueryStatement(name, QueryRowCount(answer), rec->connection.databaseDialect());
    m_window.OpenEditorTab("", statement, "", kFirebird, 0);
    if (EditorTab* tab = m_window.activeEditorTab(); tab && m_bindEditTable)
        m_bindEditTable(*tab, kind == obj_kind::Table ? name : "");
    if (auto* run = m_window.findChild<QToolButton*>("btn_run")) run->click();
}

// --- delete ---

std::vector<int> ObjectActions::selectedRecNos() const {
    std::vector<int> recNos;
    if (!m_grid.selectionModel()) return recNos;
    for (const QModelIndex& index : m_grid.selectionModel()->selectedRows())
        recNos.push_back(index.row() + 1);
    std::sort(recNos.begin(), recNos.end());
    return recNos;
}

void ObjectActions::ObjectDelete() {
    dataset::DataSet* data = currentDataSet();
    if (!data || !data->active()) return;
    const bool library = libraryMode();
    const std::uint8_t kind = currentKind();
    const std::vector<int> recNos = selectedRecNos();
    if (recNos.empty()) return;
    // Keys, not row numbers: the rows stay as they are until the category is read again.
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::string> names;
    const int nameField = data->requireField("OBJ_NAME");
    const int ownerField = data->fieldIndex("own_name");
    for (int recNo : recNos) {
        const std::string objName = data->valueAt(recNo, nameField).toText();
        const std::string ownName = ownerField < 0 ? "" : data->valueAt(recNo, ownerField).toText();
        keys.emplace_back(objName, ownName);
        names.push_back(DisplayName(objName, ownName));
    }
    OnlyGenerateSql = 0;
    TF_dialog dialog(&m_window, toQString(DeleteQuestion(library, names)), OnlyGenerateSql);
    if (library) dialog.disableOnlySql();
    if (dialog.exec() != QDialog::Accepted) return;
    const std::string script = deleteSelected(*data, kind, keys);
    if (OnlyGenerateSql)
        m_window.OpenEditorTab("", script, "", kFirebird, kLocked);
    else if (auto* tree = m_window.findChild<QTreeWidget*>("tv_left"))
        m_tree.SelectCategory(tree->currentItem(), true);
}

// Each statement runs on its own; a failure is shown and the next object is processed.
std::string ObjectActions::deleteSelected(
    dataset::DataSet& data, std::uint8_t kind,
    const std::vector<std::pair<std::string, std::string>>& keys) {
    fb::Connection* connection = currentConnection();
    if (!connection) throw SystemInfoLostError();
    const int dialect = connection->databaseDialect();
    std::string script;
    for (const auto& [objName, ownName] : keys) {
        const int recNo = FindObjectRow(data, objName, ownName);
        if (recNo == 0) {
            ShowMessageDialog(DialogType::Error, QStringLiteral("对象不存在:") + toQString(objName),
                              {DialogButton::Yes});
            continue;
        }
        std::string statement;
        try {
            statement = DropStatement(kind, ReadObjectRow(data, recNo, kind), dialect);
            if (statement.empty()) continue;
            if (OnlyGenerateSql) {
                script += (script.empty() ? "" : "\r\n") + terminated(statement);
                continue;
            }
            ExecuteObjectStatement(*connection, statement, dialect);
        } catch (const UserError& e) {
            ShowMessageDialog(DialogType::Error, toQString(statement + "\n" + e.what()),
                              {DialogButton::Yes});
        }
    }
    return script;
}
