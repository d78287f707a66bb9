// The table designer's window: its pages, loading by page, the column grid and the run.
#include "designers/f_table.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "designers/column_grid_model.h"
#include "designers/column_grid_view.h"
#include "workbench/list_delegate.h"
#include "designers/table_catalog.h"
#include "designers/table_design_completion.h"
#include "designers/table_script.h"
#include "designers/trigger_events.h"
#include "foundation/database_rec.h"
#include "foundation/ddl_text.h"
#include "platform/rtl/text_trim.h"
#include "workbench/code_editor.h"
#include "workbench/command_guard.h"
#include "workbench/dialogs.h"
#include "workbench/editor_support.h"
#include "workbench/make_child.h"
#include "workbench/qt_text.h"
#include "workbench/script_runner.h"

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// What "字段类型" offers; any other type (a domain, DOUBLE PRECISION) can be typed.
const QStringList kFieldTypes = {"SMALLINT", "INTEGER", "FLOAT",     "DATE",    "TIME", "CHAR",
                                 "BIGINT",   "NUMERIC", "TIMESTAMP", "VARCHAR", "BLOB"};

std::string trimmed(const std::string& s) { return std::string(rtl::trimBlanks(s)); }

QComboBox* comboOf(QWidget* parent, const char* name, const QStringList& entries) {
    auto* combo = makeChild<QComboBox>(parent, name);
    combo->addItems(entries);
    return combo;
}

}  // namespace

TF_table::TF_table(QWidget* owner, Tdatabase_rec* database, std::uint8_t kind,
                   const std::string& tableName, const std::string& objectName, bool scriptOnly)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint),
      m_design(std::make_unique<TableDesign>()),
      db_rec(database) {
    setObjectName(QStringLiteral("F_table"));
    setAttribute(Qt::WA_DeleteOnClose);
    TableDesign& d = *m_design;
    d.script_only = scriptOnly;
    // Catalog names: a blank that begins one is part of it.
    d.table_name = rtl::cutPadding(tableName);
    d.object_name = rtl::cutPadding(objectName);
    d.is_new = d.table_name.empty();
    d.design_kind = static_cast<DesignKind>(kind);
    if (objectName == "view") {
        d.design_kind = DesignKind::View;
        d.object_name.clear();
        d.is_new = true;
    } else if (d.design_kind == DesignKind::Table && !d.object_name.empty()) {
        d.design_kind = DesignKind::View;
        d.is_new = false;
    }
    if (db_rec && db_rec->connection.connected()) d.dialect = db_rec->connection.databaseDialect();
    resize(910, 514);
    buildPages();
    connectPanels();
    buildCompletion();
    setWindowTitle(caption());
}

TF_table::~TF_table() {
    // The grids' models read m_design, which as a member dies before QWidget deletes the
    // children, and hiding them on the way asks those models for data: take the children down
    // first. The completion support needs its editor, so it goes before them.
    m_sql.reset();
    while (!children().isEmpty()) delete children().constLast();
}

QString TF_table::caption() const {
    const TableDesign& d = *m_design;
    const QString table = toQString(d.table_name);
    auto objectCaption = [&](const char* head) {
        return text(head) + table +
               (d.object_name.empty() ? text(".新建") : "." + toQString(d.object_name));
    };
    switch (d.design_kind) {
        case DesignKind::Table: return d.table_name.empty() ? text("表:新建") : text("表:") + table;
        case DesignKind::View: return text("视图:") + table;
        case DesignKind::Index: return objectCaption("索引:");
        case DesignKind::Check: return objectCaption("验证:");
        case DesignKind::Trigger: return objectCaption("触发器:");
        case DesignKind::ForeignKey: return objectCaption("约束:");
    }
    return text("未定义");
}

// --- building ---

void TF_table::buildPages() {
    auto* layout = new QVBoxLayout(this);
    PageControl1 = makeChild<QTabWidget>(this, "PageControl1");
    layout->addWidget(PageControl1);
    PageControl1->addTab(buildTablePage(), text("表"));
    PageControl1->addTab(buildIndexPage(), text("索引"));
    PageControl1->addTab(buildForeignPage(), text("约束"));
    PageControl1->addTab(buildCheckPage(), text("验证"));
    PageControl1->addTab(buildTriggerPage(), text("触发器"));
    PageControl1->addTab(buildSqlPage(), text("SQL"));
    p_obj = makeChild<QMenu>(this, "p_obj");
    p_obj_add = p_obj->addAction(text("新增"));
    p_obj_add->setObjectName(QStringLiteral("p_obj_add"));
    p_obj_delete = p_obj->addAction(text("删除"));
    p_obj_delete->setObjectName(QStringLiteral("p_obj_delete"));
    PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { p_obj->popup(PageControl1->mapToGlobal(at)); });
    connect(p_obj_add, &QAction::triggered, this, &TF_table::p_obj_addClick);
    connect(p_obj_delete, &QAction::triggered, this, &TF_table::p_obj_deleteClick);
}

QWidget* TF_table::buildTablePage() {
    tab_table = makeChild<QWidget>(this, "tab_table");
    auto* layout = new QVBoxLayout(tab_table);
    auto* navigator = new QHBoxLayout;
    nav_insert = makeChild<QToolButton>(tab_table, "nav_insert");
    nav_insert->setText(QStringLiteral("+"));
    nav_delete = makeChild<QToolButton>(tab_table, "nav_delete");
    nav_delete->setText(QStringLiteral("-"));
    navigator->addWidget(nav_insert);
    navigator->addWidget(nav_delete);
    navigator->addStretch();
    layout->addLayout(navigator);
    dgrid_table = makeChild<ColumnGridView>(tab_table, "dgrid_table");
    m_grid = new ColumnGridModel(*m_design, dgrid_table);
    dgrid_table->setModel(m_grid);
    dgrid_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgrid_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dgrid_table->setDragEnabled(true);
    dgrid_table->setAcceptDrops(true);
    dgrid_table->setDragDropMode(QAbstractItemView::DragDrop);
    dgrid_table->setDefaultDropAction(Qt::MoveAction);
    dgrid_table->setDropIndicatorShown(true);
    dgrid_table->verticalHeader()->hide();
    dgrid_table->setColumnWidth(ColumnGridModel::RecId, 40);
    dgrid_table->setColumnWidth(ColumnGridModel::Key, 40);
    dgrid_table->setColumnHidden(ColumnGridModel::Alias, true);
    dgrid_table->setItemDelegateForColumn(ColumnGridModel::Type,
                                          new ListDelegate(kFieldTypes, true, dgrid_table));
    layout->addWidget(dgrid_table);
    auto* remark = new QHBoxLayout;
    remark->addWidget(new QLabel(text("备注："), tab_table));
    edt_remark = makeChild<QLineEdit>(tab_table, "edt_remark");
    remark->addWidget(edt_remark);
    layout->addLayout(remark);
    connect(dgrid_table, &QTableView::doubleClicked, this, &TF_table::dgrid_tableDoubleClicked);
    connect(nav_insert, &QToolButton::clicked, this, &TF_table::nav_insertClick);
    connect(nav_delete, &QToolButton::clicked, this, &TF_table::p_obj_deleteClick);
    return tab_table;
}

// A page of objects: the list on the left, the panel on the right.
static QWidget* objectPage(QWidget* owner, const char* pageName, const char* listName,
                           const char* panelName, QWidget*& page, QListWidget*& list,
                           QWidget*& panel) {
    page = makeChild<QWidget>(owner, pageName);
    auto* layout = new QHBoxLayout(page);
    list = makeChild<QListWidget>(page, listName);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMaximumWidth(240);
    panel = makeChild<QWidget>(page, panelName);
    layout->addWidget(list);
    layout->addWidget(panel, 1);
    return page;
}

static QTableWidget* slotGrid(QWidget* parent, const char* name, const QStringList& headers) {
    auto* grid = makeChild<QTableWidget>(parent, name);
    grid->setColumnCount(static_cast<int>(headers.size()));
    grid->setRowCount(kSegmentSlots);
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int row = 0; row < kSegmentSlots; ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            grid->setCellWidget(row, column, new QComboBox(grid));
    return grid;
}

QWidget* TF_table::buildIndexPage() {
    objectPage(this, "tab_index", "list_index", "pnl_index", tab_index, list_index, pnl_index);
    auto* form = new QGridLayout(pnl_index);
    edt_index_name = makeChild<QLineEdit>(pnl_index, "edt_index_name");
    dbview_indexs = slotGrid(pnl_index, "dbview_indexs", {text("字段名称")});
    cmb_active = comboOf(pnl_index, "cmb_active", {text("活动"), text("非活动")});
    cmb_unique = comboOf(pnl_index, "cmb_unique",
                         {text("主键"), text("唯一"), text("非唯一"), text("聚集")});
    cmb_sort = comboOf(pnl_index, "cmb_sort", {text("升序"), text("降序")});
    form->addWidget(new QLabel(text("索引名称："), pnl_index), 0, 0);
    form->addWidget(edt_index_name, 0, 1);
    form->addWidget(dbview_indexs, 1, 0, 1, 2);
    form->addWidget(new QLabel(text("活动状态："), pnl_index), 2, 0);
    form->addWidget(cmb_active, 2, 1);
    form->addWidget(new QLabel(text("索引规则："), pnl_index), 3, 0);
    form->addWidget(cmb_unique, 3, 1);
    form->addWidget(new QLabel(text("排序方式："), pnl_index), 4, 0);
    form->addWidget(cmb_sort, 4, 1);
    return tab_index;
}

QWidget* TF_table::buildForeignPage() {
    objectPage(this, "tab_foreign", "list_foreign", "pnl_foreign", tab_foreign, list_foreign,
               pnl_foreign);
    auto* form = new QGridLayout(pnl_foreign);
    edt_foreign_name = makeChild<QLineEdit>(pnl_foreign, "edt_foreign_name");
    cmb_key = makeChild<QComboBox>(pnl_foreign, "cmb_key");
    cmb_key->setEditable(true);
    cmb_ref = makeChild<QComboBox>(pnl_foreign, "cmb_ref");
    cxGrid3 = slotGrid(pnl_foreign, "cxGrid3", {QString(), QString()});
    cxGrid3->horizontalHeader()->hide();
    const QStringList rules = {text("不执行任何操作"), text("级联"), text("设置 Null"),
                               text("设置默认值")};
    cmb_ref_update = comboOf(pnl_foreign, "cmb_ref_update", rules);
    cmb_ref_delete = comboOf(pnl_foreign, "cmb_ref_delete", rules);
    form->addWidget(new QLabel(text("约束名称："), pnl_foreign), 0, 0);
    form->addWidget(edt_foreign_name, 0, 1);
    form->addWidget(new QLabel(text("主键表："), pnl_foreign), 1, 0);
    form->addWidget(cmb_key, 1, 1);
    form->addWidget(new QLabel(text("外键表："), pnl_foreign), 2, 0);
    form->addWidget(cmb_ref, 2, 1);
    form->addWidget(cxGrid3, 3, 0, 1, 2);
    form->addWidget(new QLabel(text("更新规则："), pnl_foreign), 4, 0);
    form->addWidget(cmb_ref_update, 4, 1);
    form->addWidget(new QLabel(text("删除规则："), pnl_foreign), 5, 0);
    form->addWidget(cmb_ref_delete, 5, 1);
    return tab_foreign;
}

QWidget* TF_table::buildCheckPage() {
    objectPage(this, "tab_chk", "list_check", "pnl_check", tab_chk, list_check, pnl_check);
    auto* form = new QGridLayout(pnl_check);
    edt_check_name = makeChild<QLineEdit>(pnl_check, "edt_check_name");
    mem_check = makeSqlEditor(pnl_check, "mem_check");
    form->addWidget(new QLabel(text("验证名称："), pnl_check), 0, 0);
    form->addWidget(edt_check_name, 0, 1);
    form->addWidget(mem_check, 1, 0, 1, 2);
    return tab_chk;
}

QWidget* TF_table::buildTriggerPage() {
    objectPage(this, "tab_trigger", "list_trigger", "pnl_trigger", tab_trigger, list_trigger,
               pnl_trigger);
    auto* form = new QGridLayout(pnl_trigger);
    edt_trigger_name = makeChild<QLineEdit>(pnl_trigger, "edt_trigger_name");
    edt_postion = makeChild<QSpinBox>(pnl_trigger, "edt_postion");
    edt_postion->setRange(0, 32767);
    QStringList events;
    for (const std::string& e : TableTriggerEvents()) events << toQString(e);
    cmb_event = comboOf(pnl_trigger, "cmb_event", events);
    cmb_trigger_active = comboOf(pnl_trigger, "cmb_trigger_active", {text("活动"), text("非活动")});
    edt_trigger_sql = makeSqlEditor(pnl_trigger, "edt_trigger_sql");
    form->addWidget(new QLabel(text("触发器名称："), pnl_trigger), 0, 0);
    form->addWidget(edt_trigger_name, 0, 1);
    form->addWidget(new QLabel(text("触发顺序："), pnl_trigger), 1, 0);
    form->addWidget(edt_postion, 1, 1);
    form->addWidget(new QLabel(text("触发事件："), pnl_trigger), 2, 0);
    form->addWidget(cmb_event, 2, 1);
    form->addWidget(new QLabel(text("活动状态："), pnl_trigger), 3, 0);
    form->addWidget(cmb_trigger_active, 3, 1);
    form->addWidget(edt_trigger_sql, 4, 0, 1, 2);
    return tab_trigger;
}

QWidget* TF_table::buildSqlPage() {
    tab_sql = makeChild<QWidget>(this, "tab_sql");
    auto* layout = new QVBoxLayout(tab_sql);
    m_sqlSplitter = makeChild<QSplitter>(tab_sql, "Splitter1");
    m_sqlSplitter->setOrientation(Qt::Vertical);
    edt_text = makeSqlEditor(m_sqlSplitter, "edt_text");
    edt_msg = makeChild<QPlainTextEdit>(m_sqlSplitter, "edt_msg");
    edt_msg->setReadOnly(true);
    m_sqlSplitter->addWidget(edt_text);
    m_sqlSplitter->addWidget(edt_msg);
    m_sqlSplitter->setStretchFactor(0, 3);
    layout->addWidget(m_sqlSplitter);
    pnl_bottom = makeChild<QWidget>(tab_sql, "pnl_bottom");
    auto* bottom = new QHBoxLayout(pnl_bottom);
    bottom->addStretch();
    btn_exec = makeChild<QPushButton>(pnl_bottom, "btn_exec");
    btn_exec->setText(text("执行"));
    bottom->addWidget(btn_exec);
    layout->addWidget(pnl_bottom);
    connect(btn_exec, &QPushButton::clicked, this, &TF_table::btn_execClick);
    return tab_sql;
}

// --- showing and loading ---

void TF_table::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_loaded) return;
    m_loaded = true;
    RunGuarded([this] { loadFirst(); });
}

void TF_table::showKindPages() {
    const DesignKind kind = m_design->design_kind;
    if (kind == DesignKind::Table) return;
    QWidget* shown = kind == DesignKind::View    ? tab_table
                     : kind == DesignKind::Index ? tab_index
                     : kind == DesignKind::Check ? tab_chk
                     : kind == DesignKind::Trigger ? tab_trigger
                                                   : tab_foreign;
    for (QWidget* page : {tab_table, tab_index, tab_foreign, tab_chk, tab_trigger})
        PageControl1->setTabVisible(PageControl1->indexOf(page), page == shown);
    dgrid_table->setDragEnabled(false);
}

bool TF_table::offersTableEvents() const {
    return m_design->design_kind != DesignKind::Trigger || !m_design->table_name.empty();
}

void TF_table::loadFirst() {
    loadEditorWords();
    if (!db_rec || !db_rec->connection.connected()) return;
    TableDesign& d = *m_design;
    showKindPages();
    if (!offersTableEvents()) {
        cmb_event->clear();
        for (const std::string& e : DatabaseTriggerEvents()) cmb_event->addItem(toQString(e));
    }
    const bool viewShown = d.design_kind == DesignKind::View && !d.is_new;
    setGridColumns(d.design_kind == DesignKind::View);
    // A load that fails shows its error and leaves the window to be used; the pages not
    // loaded are read when they are shown.
    bool loadedWhole = false;
    RunGuarded([&] {
        LoadDesign(d, db_rec->connection);
        loadedWhole = true;
    });
    // The entries of the columns just read; a trigger design reads them when asked.
    if (d.design_kind != DesignKind::Trigger && !viewShown)
        RefreshCompletionCache(d, db_rec, false);
    if (viewShown) {
        edt_text->setPlainText(toQString(d.object_name));
        edt_text->setReadOnly(true);
        m_grid->setReadOnly(true);
        edt_msg->hide();
        pnl_bottom->hide();
    }
    edt_remark->setText(toQString(d.remark));
    m_grid->refresh();
    if (d.script_only) return showWholeScript(loadedWhole);
    QWidget* first = tab_table;
    if (d.design_kind == DesignKind::Index) first = tab_index;
    if (d.design_kind == DesignKind::Check) first = tab_chk;
    if (d.design_kind == DesignKind::Trigger) first = tab_trigger;
    if (d.design_kind == DesignKind::ForeignKey) first = tab_foreign;
    if (PageControl1->currentWidget() == first)
        PageControl1Change(PageControl1->currentIndex());
    else
        PageControl1->setCurrentWidget(first);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TF_table::PageControl1Change,
            Qt::UniqueConnection);
}

// A view shows aliases and neither keys nor what only a table's column has; a new view selects
// the table's columns as they are, so only names and aliases are edited.
void TF_table::setGridColumns(bool view) {
    dgrid_table->setColumnHidden(ColumnGridModel::Alias, !view);
    for (int column : {ColumnGridModel::Key, ColumnGridModel::Desc, ColumnGridModel::Null,
                       ColumnGridModel::Computed, ColumnGridModel::Default})
        dgrid_table->setColumnHidden(column, view);
    m_grid->setViewMode(view && m_design->is_new);
}

// Script mode: the script of the whole table, read-only; half a table's script, after a read
// that failed, would pass for the whole of it.
void TF_table::showWholeScript(bool loadedWhole) {
    m_grid->setReadOnly(true);
    edt_msg->hide();
    pnl_bottom->hide();
    PageControl1->setContextMenuPolicy(Qt::NoContextMenu);
    refreshAll();
    for (QWidget* panel : {pnl_index, pnl_foreign, pnl_check, pnl_trigger})
        panel->setEnabled(false);
    if (loadedWhole) edt_text->setPlainText(toQString(BuildScript(*m_design)));
    m_lastPage = tab_sql;
    PageControl1->setCurrentWidget(tab_sql);
    completeIn(edt_text);
}

void TF_table::PageControl1Change(int index) {
    QWidget* page = PageControl1->widget(index);
    QWidget* left = m_lastPage;
    m_lastPage = page;
    if (m_design->script_only || !db_rec || !db_rec->connection.connected()) return;
    RunGuarded([&] {
        if (left && left != page) leavePage(left);
        loadPage(page);
    });
}

// Leaving the column grid after a change: the key and the column lists follow it.
void TF_table::leavePage(QWidget* page) {
    if (page != tab_table || m_design->dbc_field.changeCount() == 0) return;
    RefreshCompletionCache(*m_design, db_rec, false);
    readTakenNames();
    m_design->SyncPrimaryKeyIndex([this](const std::string& pk) { showPrimaryKeyEntry(pk); });
    fillColumnCombos();
    if (m_design->index_loaded) fillList(DesignKind::Index);
}

void TF_table::loadPage(QWidget* page) {
    if (page == tab_foreign) {
        loadList(DesignKind::ForeignKey, LoadForeignKeys);
    } else if (page == tab_index) {
        loadList(DesignKind::Index, LoadIndexes);
    } else if (page == tab_chk) {
        completeIn(mem_check);
        loadList(DesignKind::Check, LoadChecks);
    } else if (page == tab_trigger) {
        completeIn(edt_trigger_sql);
        loadList(DesignKind::Trigger, LoadTriggers);
    } else if (page == tab_sql) {
        buildScriptPage();
        completeIn(edt_text);
    } else if (page == tab_table) {
        m_design->FlagKeyColumns();
        m_grid->refresh();
    }
}

void TF_table::readTakenNames() {
    if (db_rec && db_rec->connection.connected()) LoadTakenNames(*m_design, db_rec->connection);
}

// The list shows what the page holds also when its load failed, and the error goes on.
void TF_table::loadList(DesignKind kind, void (*load)(TableDesign&, fb::Connection&)) {
    try {
        load(*m_design, db_rec->connection);
    } catch (const UserError&) {
        fillList(kind);
        throw;
    }
    fillList(kind);
}

// The prompts offer a name as the user types it, quoted where SQL needs quotes, so that
// taking the offer keeps the name.
static std::string asTyped(const std::string& name) {
    return name.empty() ? name : ObjectNameInSql(name, 3);
}

// A blank answer is a cancelled one.
static std::string typedOrEmpty(const TableDesign& d, const std::string& typed) {
    return trimmed(typed).empty() ? std::string() : d.TypedName(typed);
}

void TF_table::buildScriptPage() {
    TableDesign& d = *m_design;
    if (d.design_kind == DesignKind::View) {
        if (!d.is_new) return;
        d.object_name =
            typedOrEmpty(d, d.object_name.empty()
                                ? AskText("输入新建对象名", "对象名:", asTyped("V_" + d.table_name))
                                : AskText("核对新建对象名", "对象名:", asTyped(d.object_name)));
    } else if (d.design_kind == DesignKind::Table && d.is_new) {
        d.table_name = typedOrEmpty(
            d, d.table_name.empty() ? AskText("输入新建对象名", "对象名:", "")
                                    : AskText("核对新建对象名", "对象名:", asTyped(d.table_name)));
        if (d.table_name.empty()) return;
        // The key named before the table had a name is named now.
        readTakenNames();
    }
    d.remark = fromQString(edt_remark->text());
    edt_text->setPlainText(toQString(BuildScript(d)));
}

// --- the column grid ---

void TF_table::nav_insertClick() {
    if (m_design->script_only) return;
    RunGuarded([this] {
        const int current = m_grid->recNoOfRow(dgrid_table->currentIndex().row());
        const int row = m_design->AppendColumn(IsCtrlDown() ? current : 0);
        m_grid->refresh();
        dgrid_table->setCurrentIndex(m_grid->index(m_grid->rowOfRecNo(row), ColumnGridModel::Name));
    });
}

void TF_table::dgrid_tableDoubleClicked(const QModelIndex& index) {
    TableDesign& d = *m_design;
    if (!db_rec || d.design_kind != DesignKind::Table || d.script_only ||
        index.column() != ColumnGridModel::Key)
        return;
    RunGuarded([&] {
        // The key flags start from the table's key: when opening could not read it, it is
        // read now, or no flag is set beside a key that a run would then add a second time.
        if (!d.index_loaded) {
            loadList(DesignKind::Index, LoadIndexes);
            d.FlagKeyColumns();
        }
        d.ToggleKey(m_grid->recNoOfRow(index.row()));
    });
    m_grid->refresh();
}

// --- run ---

void TF_table::btn_execClick() {
    RunGuarded([this] {
        TableDesign& d = *m_design;
        const bool columnsChanged = d.dbc_field.changeCount() > 0;
        std::string memo;
        ScriptSource source{edt_text->typedText().toStdU16String(), 0, 0};
        const bool done = RunScript(db_rec, source, nullptr, memo, ScriptCommit::Single);
        edt_msg->setPlainText(toQString(memo));
        if (!done) return;
        // The table's completion entry is built again from the grid.
        if (columnsChanged) RefreshCompletionCache(d, db_rec, true);
        d.remark = fromQString(edt_remark->text());
        // The index shown keeps its place under the name the run gave it.
        cur_index = d.NameAfterTable(cur_index);
        d.MergeChangeLogs();
        setWindowTitle(caption());
        refreshAll();
    });
}

void TF_table::refreshAll() {
    m_grid->refresh();
    fillColumnCombos();
    for (DesignKind kind :
         {DesignKind::Index, DesignKind::ForeignKey, DesignKind::Check, DesignKind::Trigger})
        fillList(kind);
}

TF_table* OpenTableDesigner(QWidget* owner, Tdatabase_rec* database, std::uint8_t kind,
                            const std::string& tableName, const std::string& objectName,
                            bool scriptOnly) {
    auto* window = new TF_table(owner, database, kind, tableName, objectName, scriptOnly);
    window->show();
    return window;
}
