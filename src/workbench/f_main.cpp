// The main window: its components, the page and toolbar rules, file open and save, closing.
#include "workbench/f_main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/database_rec.h"
#include "foundation/dm_data.h"
#include "interpreter/calls.h"
#include "interpreter/debugger.h"
#include "interpreter/fun_rec.h"
#include "interpreter/registry.h"
#include "platform/rtl/text_codec.h"
#include "workbench/command_guard.h"
#include "workbench/connection_use.h"
#include "workbench/editor_search.h"
#include "workbench/f_about.h"
#include "workbench/f_debug.h"
#include "workbench/f_script_library.h"
#include "workbench/f_support.h"
#include "workbench/make_child.h"
#include "workbench/object_actions.h"
#include "workbench/object_grid.h"
#include "workbench/object_tree.h"
#include "workbench/script_files.h"
#include "workbench/script_library.h"
#include "workbench/trace_host.h"

namespace {

constexpr const char* kTitle = "Velmora";
constexpr int kTreeWidth = 281;
const QStringList kScriptFilters{QStringLiteral("文本 (*.txt *.sql)"), QStringLiteral("全部 (*)")};
constexpr const char* kDiscardQuestion = "文本已修改,是否放弃修改并关闭?";

// Paths written on Windows separate their folders by backslashes.
std::size_t folderEnd(const std::string& name) { return name.find_last_of("/\\"); }

bool isFilePath(const std::string& name) { return folderEnd(name) != std::string::npos; }

// A name as the user knows it: a library script's path shows its file's name.
QString captionNameOf(const std::string& name) {
    const std::size_t end = folderEnd(name);
    const std::string fileName = end == std::string::npos ? name : name.substr(end + 1);
    return toQString(fileName.empty() ? name : fileName);
}

void showNoTargetDatabase() {
    ShowMessageDialog(DialogType::Information, QStringLiteral("请选择要运行的数据库!"),
                      {DialogButton::Ok});
}

}  // namespace

TF_main::TF_main(QWidget* parent)
    : QMainWindow(parent),
      dbs_m(Dm_Data ? &Dm_Data->ado_cnt_master : nullptr, "select * from databases"),
      prd_M("prd_M", &dbs_m) {
    if (Dm_Data) m_library = std::make_unique<ScriptLibrary>(&Dm_Data->ado_cnt_master);
    setObjectName("F_main");
    setWindowTitle(kTitle);
    resize(1000, 639);
    buildMasterDataSet();
    buildActions();
    buildMainMenu();
    buildToolbar();
    buildPages();
    buildObjectTree();
    buildStatusBar();
    buildFileDialogs();
    connectToolbar();
    wireScriptLibrary();
    m_traceHost = std::make_unique<WorkbenchTraceHost>(
        static_cast<EditorTabHost&>(*this), this, [this](Tfun_rec* entry) { return dockNewTab(entry); });
}

// The tabs go before the records their entries point at; the library's window goes before
// the library it shows.
TF_main::~TF_main() {
    m_traceHost.reset();
    delete findChild<TF_script_library*>();
    for (EditorTab* tab : m_tabs) {
        if (Tfun_rec* entry = tab->registryEntry()) {
            entry->window = nullptr;
            try {
                FreeFunRec(entry);
            } catch (...) {
            }
        }
    }
}

void TF_main::buildMasterDataSet() { dbc_m.setProvider(&prd_M); }

void TF_main::buildActions() {
    const struct {
        QAction** action;
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    } actions[] = {
        {&actFileOpen, "actFileOpen", "打开", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {&actSearch, "actSearch", "查找", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {&actSearchReplace, "actSearchReplace", "替换", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {&actSearchNext, "actSearchNext", "下一个", QKeySequence(Qt::Key_F3)},
        {&actFileSave, "actFileSave", "保存", QKeySequence(Qt::CTRL | Qt::Key_S)},
    };
    for (const auto& a : actions) {
        *a.action = makeChild<QAction>(this, a.name);
        (*a.action)->setText(QString::fromUtf8(a.caption));
        (*a.action)->setShortcut(a.shortcut);
        addAction(*a.action);
    }
    // Search and replace work on the active editor tab; the toolbar enables them with one.
    for (QAction* search : {actSearch, actSearchReplace, actSearchNext}) search->setEnabled(false);
    auto* search = new EditorSearch(this, [this]() -> QPlainTextEdit* {
        EditorTab* tab = activeEditorTab();
        return tab ? tab->editor() : nullptr;
    });
    search->connectActions(actSearch, actSearchReplace, actSearchNext);
    connect(actFileOpen, &QAction::triggered, this, &TF_main::actFileOpenExecute);
    connect(actFileSave, &QAction::triggered, this, &TF_main::actFileSaveExecute);
}

void TF_main::buildMainMenu() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    QMenu* fileMenu = MainMenu1->addMenu(QStringLiteral("文件"));
    fileMenu->setObjectName("m_file");
    fileMenu->addAction(actFileOpen);
    fileMenu->addAction(actFileSave);
    QMenu* aboutMenu = MainMenu1->addMenu(QStringLiteral("关于"));
    aboutMenu->setObjectName("m_about");
    p_about = makeChild<QAction>(aboutMenu, "p_about");
    p_about->setText(QStringLiteral("帮助"));
    m_support = makeChild<QAction>(aboutMenu, "m_support");
    m_support->setText(QStringLiteral("支助"));
    connect(p_about, &QAction::triggered, this, [this] { TF_about(this).exec(); });
    connect(m_support, &QAction::triggered, this, [this] { TF_support(this).exec(); });
    aboutMenu->addAction(p_about);
    aboutMenu->addAction(m_support);
}

QToolButton* TF_main::addToolButton(const char* name, const char* caption) {
    auto* button = makeChild<QToolButton>(ToolBar1, name);
    button->setText(QString::fromUtf8(caption));
    button->setToolTip(button->text());
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(54);
    ToolBar1->addWidget(button);
    return button;
}

void TF_main::buildToolbar() {
    ToolBar1 = makeChild<QToolBar>(this, "ToolBar1");
    ToolBar1->setMovable(false);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    cmb_database = makeChild<QComboBox>(ToolBar1, "cmb_database");
    cmb_database->setFixedWidth(kTreeWidth);
    ToolBar1->addWidget(cmb_database);
    ToolBar1->addSeparator();
    btn_new = addToolButton("btn_new", "新建");
    ToolBar1->addSeparator();
    btn_beg = addToolButton("btn_beg", "调试");
    btn_step = addToolButton("btn_step", "逐句");
    btn_trace = addToolButton("btn_trace", "逐步");
    btn_continue = addToolButton("btn_continue", "继续");
    btn_end = addToolButton("btn_end", "结束");
    // A button's key works only while the button is enabled, so keys follow the toolbar.
    btn_beg->setShortcut(Qt::Key_F9);
    btn_step->setShortcut(Qt::Key_F8);
    btn_trace->setShortcut(Qt::Key_F7);
    btn_continue->setShortcut(Qt::Key_F5);
    btn_end->setShortcut(Qt::Key_F6);
    ToolBar1->addSeparator();
    btn_run = addToolButton("btn_run", "执行");
    ToolBar1->addSeparator();
    btn_find = addToolButton("btn_find", "查找");
    btn_find->setDefaultAction(actSearch);
    btn_replace = addToolButton("btn_replace", "替换");
    btn_replace->setDefaultAction(actSearchReplace);
    ToolBar1->addSeparator();
    cmb_sql_type = makeChild<QComboBox>(ToolBar1, "cmb_sql_type");
    cmb_sql_type->addItems({QStringLiteral("firebird"), QStringLiteral("msserver")});
    cmb_sql_type->setCurrentIndex(0);
    cmb_sql_type->setMinimumWidth(80);
    ToolBar1->addWidget(cmb_sql_type);
}

void TF_main::buildPages() {
    pg_main = makeChild<QTabWidget>(this, "pg_main");
    pg_main->setDocumentMode(true);
    pg_main->setTabsClosable(true);
    tab_object = makeChild<QWidget>(pg_main, "tab_object");
    auto* layout = new QVBoxLayout(tab_object);
    layout->setContentsMargins(0, 0, 0, 0);
    cxGrid1 = makeChild<ObjectGrid>(tab_object, "cxGrid1");
    layout->addWidget(cxGrid1);
    pg_main->addTab(tab_object, QStringLiteral("对象明细"));
    // The object page is never closed.
    pg_main->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    pg_main->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    connect(pg_main, &QTabWidget::currentChanged, this, [this] { pg_mainChange(); });
    connect(pg_main, &QTabWidget::tabCloseRequested, this, &TF_main::pg_mainTabCloseRequested);
    connect(cxGrid1, &ObjectGrid::recordPositionChanged, this, &TF_main::ShowRecordPosition);
}

void TF_main::buildObjectTree() {
    cxSplitter1 = makeChild<QSplitter>(this, "cxSplitter1");
    tv_left = makeChild<QTreeWidget>(cxSplitter1, "tv_left");
    tv_left->setHeaderHidden(true);
    tv_left->setIndentation(19);
    tv_left->setMouseTracking(true);
    tv_left->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxSplitter1->addWidget(tv_left);
    cxSplitter1->addWidget(pg_main);
    cxSplitter1->setStretchFactor(1, 1);
    cxSplitter1->setSizes({kTreeWidth, width() - kTreeWidth});
    setCentralWidget(cxSplitter1);
    m_tree = new ObjectTree({this, tv_left, cmb_database, cxGrid1, pg_main, tab_object, &dbc_m});
    m_tree->setTargetDatabase([this]() -> Tdatabase_rec* {
        return RequireTargetDatabase() ? TargetDatabase() : nullptr;
    });
    if (ObjectActions* actions = m_tree->objectActions())
        actions->setEditTableBinder(
            [](EditorTab& tab, const std::string& table) { tab.SetEditTable(table); });
    connect(tv_left, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (node == m_tree->libraryRoot()) RunGuarded([&] { OpenScriptLibrary(*this); });
    });
}

void TF_main::buildStatusBar() {
    QStatusBar* StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    ProgressBar = makeChild<QProgressBar>(StatusBar1, "ProgressBar");
    ProgressBar->setFixedWidth(199);
    ProgressBar->hide();
    StatusBar1Panel0 = makeChild<QLabel>(StatusBar1, "StatusBar1Panel0");
    StatusBar1Panel0->setMinimumWidth(200);
    StatusBar1Panel1 = makeChild<QLabel>(StatusBar1, "StatusBar1Panel1");
    StatusBar1Panel1->setMinimumWidth(50);
    StatusBar1->addWidget(ProgressBar);
    StatusBar1->addWidget(StatusBar1Panel0);
    StatusBar1->addWidget(StatusBar1Panel1);
}

void TF_main::buildFileDialogs() {
    dlg_open = makeChild<QFileDialog>(this, "dlg_open");
    dlg_open->setNameFilters(kScriptFilters);
    dlg_open->setFileMode(QFileDialog::ExistingFiles);
    dlg_open->setAcceptMode(QFileDialog::AcceptOpen);
    dlg_open->setOption(QFileDialog::DontUseNativeDialog);
    dlg_save = makeChild<QFileDialog>(this, "dlg_save");
    dlg_save->setNameFilters(kScriptFilters);
    dlg_save->setAcceptMode(QFileDialog::AcceptSave);
    dlg_save->setFileMode(QFileDialog::AnyFile);
    // The overwrite question is ours, asked after ".sql" is added.
    dlg_save->setOption(QFileDialog::DontConfirmOverwrite);
    dlg_save->setOption(QFileDialog::DontUseNativeDialog);
}

void TF_main::connectToolbar() {
    connect(btn_new, &QToolButton::clicked, this, &TF_main::btn_newClick);
    connect(btn_beg, &QToolButton::clicked, this, &TF_main::btn_begClick);
    connect(btn_step, &QToolButton::clicked, this, &TF_main::btn_stepClick);
    connect(btn_trace, &QToolButton::clicked, this, &TF_main::btn_traceClick);
    connect(btn_continue, &QToolButton::clicked, this, &TF_main::btn_continueClick);
    connect(btn_end, &QToolButton::clicked, this, &TF_main::btn_endClick);
    connect(btn_run, &QToolButton::clicked, this, &TF_main::btn_runClick);
    // Only the user's choices count; the window sets both boxes itself as pages change.
    connect(cmb_sql_type, &QComboBox::activated, this, &TF_main::cmb_sql_typeChange);
    connect(cmb_database, &QComboBox::activated, this, &TF_main::cmb_databaseChange);
}

// The library root shows the library's rows in the object grid, whose popup then offers the
// library's commands; a double-click opens the library's own window as well.
void TF_main::wireScriptLibrary() {
    if (!m_library) return;
    m_tree->setLibraryRows([this](bool refresh) {
        if (refresh || !m_library->rows().active()) m_library->Open();
        return &m_library->rows();
    });
    ObjectActions* actions = m_tree->objectActions();
    actions->setLibrary([this]() -> dataset::DataSet* {
        return m_library->rows().active() ? &m_library->rows() : nullptr;
    });
    connect(actions->importAction(), &QAction::triggered, this, &TF_main::p_imputClick);
    connect(actions->runAction(), &QAction::triggered, this, &TF_main::P_runClick);
}

void TF_main::p_imputClick() {
    if (m_library && m_tree->libraryCurrent()) ImportLibraryFiles(*m_library, *dlg_open);
}

void TF_main::P_runClick() {
    if (!m_library || !m_tree->libraryCurrent() || !RequireTargetDatabase()) return;
    RunLibraryScripts(*m_library, cxGrid1->selectedTexts("obj_name"), TargetDatabase());
}

void TF_main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    RunGuarded([&] { m_tree->BuildTreeRoots(); });
    pg_mainChange();
}

// --- tabs ---

EditorTab* TF_main::tabOfPage(QWidget* page) const {
    for (EditorTab* tab : m_tabs)
        if (tab->page() == page) return tab;
    return nullptr;
}

EditorTab* TF_main::tabOfEntry(const Tfun_rec* entry) const {
    for (EditorTab* tab : m_tabs)
        if (tab->registryEntry() == entry) return tab;
    return nullptr;
}

EditorTab* TF_main::activeEditorTab() const { return tabOfPage(pg_main->currentWidget()); }

QString TF_main::databaseBoxText() const { return cmb_database->currentText(); }

void TF_main::tabStateChanged() {
    if (EditorTab* tab = activeEditorTab()) syncToolbar(tab);
}

Tfun_rec* TF_main::OpenEditorTab(const std::string& name, const std::string& text,
                                 const std::string& file, std::int8_t sqlType,
                                 std::uint8_t typeLock) {
    Tfun_rec* entry = openSession(name, text);
    if (!entry) return nullptr;
    EditorTab* tab = tabOfEntry(entry);
    bool unchanged = false;
    if (!tab) {
        TF_debug* made = dockNewTab(entry);
        entry->window = made;
        tab = made;
        unchanged = true;
    }
    const bool docked = pg_main->indexOf(tab->page()) >= 0;
    if (!docked && !name.empty()) tab->setCaptionName(captionNameOf(name));
    if (!file.empty() && QFileInfo::exists(toQString(file))) {
        loadFile(*tab, entry, file);
        unchanged = true;
    }
    showEditorTab(tab, sqlType, typeLock);
    // What the tab shows now is what it was opened or loaded with: nothing to lose yet.
    if (unchanged) tab->editor()->document()->setModified(false);
    pg_mainChange();
    return entry;
}

// A library script's name is its file's path. Reduced like a program's name every script
// named x.sql would be "sql" and share one tab, so such a tab, as a file's, answers to its
// whole path and to no call.
Tfun_rec* TF_main::openSession(const std::string& name, const std::string& text) {
    Tdatabase_rec* target = TargetDatabase();
    fb::Connection* connection = target ? &target->connection : nullptr;
    if (!isFilePath(name)) return OpenDebugSession(name, connection, nullptr, text, nullptr);
    for (EditorTab* tab : m_tabs)
        if (tab->registryEntry() && tab->registryEntry()->name == name) return tab->registryEntry();
    Tfun_rec* entry = OpenDebugSession("", connection, nullptr, text, nullptr);
    if (entry) entry->name = name;
    return entry;
}

// A tab for the entry, docked when it is shown; its caption follows the tab's title.
TF_debug* TF_main::dockNewTab(Tfun_rec* entry) {
    auto* tab = new TF_debug(entry, *this);
    connect(tab, &QWidget::windowTitleChanged, this, [this, tab](const QString& title) {
        const int index = pg_main->indexOf(tab);
        if (index >= 0 && tab->fileName().isEmpty()) pg_main->setTabText(index, title);
    });
    m_tabs.push_back(tab);
    return tab;
}

void TF_main::setTabVisible(EditorTab* tab, bool visible) {
    const int index = pg_main->indexOf(tab->page());
    if (index < 0) return;
    pg_main->setTabVisible(index, visible);
    if (visible) pg_main->setCurrentIndex(index);
}

void TF_main::loadFile(EditorTab& tab, Tfun_rec* entry, const std::string& file) {
    const std::string bytes = ReadScriptFileBytes(file);
    const std::string text = rtl::decodeTextFile(bytes);
    tab.LoadFile(toQString(file), bytes, text);
    if (entry->program) SetSourceText(entry->program.get(), text);
    // The whole path: reduced like a program name, "prog.sql" would answer to calls of "sql".
    entry->name = file;
    const int index = pg_main->indexOf(tab.page());
    if (index >= 0) pg_main->setTabText(index, QFileInfo(toQString(file)).fileName());
}

// The editor takes the keyboard, so the user can type into a new tab at once.
void TF_main::showEditorTab(EditorTab* tab, std::int8_t sqlType, std::uint8_t typeLock) {
    if (pg_main->indexOf(tab->page()) >= 0) {
        pg_main->setCurrentWidget(tab->page());
        tab->editor()->setFocus();
        return;
    }
    tab->SetTypeLock(typeLock);
    tab->SetSqlType(sqlType);
    tab->SetDebugDatabase(TargetDatabase());
    const QString caption = tab->fileName().isEmpty() ? tab->page()->windowTitle()
                                                      : QFileInfo(tab->fileName()).fileName();
    pg_main->addTab(tab->page(), caption);
    pg_main->setCurrentWidget(tab->page());
    tab->editor()->setFocus();
}

bool TF_main::CloseEditorTab(EditorTab* tab) {
    // Only a docked tab is this window's to close; a traced call's window closes itself.
    const auto docked = std::find(m_tabs.begin(), m_tabs.end(), tab);
    if (docked == m_tabs.end() || !tab->CloseQuery()) return false;
    if (m_debugOwner == tab) SetDebugOwner(nullptr);
    m_tabs.erase(docked);
    if (Tfun_rec* entry = tab->registryEntry()) {
        entry->window = nullptr;
        RunGuarded([&] { FreeFunRec(entry); });
    }
    QWidget* page = tab->page();
    pg_main->removeTab(pg_main->indexOf(page));
    page->deleteLater();
    pg_mainChange();
    return true;
}

void TF_main::pg_mainTabCloseRequested(int index) {
    EditorTab* tab = tabOfPage(pg_main->widget(index));
    if (confirmDiscardChanges(tab)) CloseEditorTab(tab);
}

// A tab that is debugging or running refuses to close by itself: nothing to ask then.
bool TF_main::confirmDiscardChanges(EditorTab* tab) {
    if (!tab || tab->debugging() || tab->running()) return true;
    if (!tab->editor()->document()->isModified()) return true;
    return ShowMessageDialog(DialogType::Warning, QString::fromUtf8(kDiscardQuestion),
                             {DialogButton::Yes, DialogButton::No}) == DialogButton::Yes;
}

// --- target database and debug owner ---

Tdatabase_rec* TF_main::TargetDatabase() const {
    if (m_tree->libraryCurrent()) return chosenDatabase();
    return m_tree->currentDatabase();
}

Tdatabase_rec* TF_main::chosenDatabase() const {
    return FindDatabaseRec(fromQString(cmb_database->currentText()));
}

Tdatabase_rec* TF_main::RequireLibraryTarget() {
    Tdatabase_rec* chosen = chosenDatabase();
    if (!chosen) showNoTargetDatabase();
    return chosen;
}

bool TF_main::RequireTargetDatabase() {
    if (TargetDatabase()) return true;
    showNoTargetDatabase();
    return false;
}

void TF_main::SetDebugOwner(EditorTab* tab) {
    if (tab == m_debugOwner) return;
    m_debugOwner = tab;
    if (EditorTab* active = activeEditorTab()) active->editor()->setReadOnly(m_debugOwner);
}

void TF_main::ShowDebugOwner() {
    EditorTab* active = activeEditorTab();
    if (m_debugOwner && active && active != m_debugOwner)
        pg_main->setCurrentWidget(m_debugOwner->page());
}

void TF_main::SetTabDatabase(Tdatabase_rec* database) {
    if (EditorTab* tab = activeEditorTab()) tab->SetDebugDatabase(database);
}

void TF_main::ShowRecordPosition(const dataset::DataSet* data) {
    StatusBar1Panel0->setText(RecordPositionText(data));
}

// --- toolbar ---

void TF_main::applyToolbar(const ToolbarState& state) {
    btn_beg->setEnabled(state.beg);
    btn_step->setEnabled(state.step);
    btn_trace->setEnabled(state.trace);
    btn_continue->setEnabled(state.cont);
    btn_end->setEnabled(state.end);
    btn_run->setEnabled(state.run);
    actSearch->setEnabled(state.find);
    actSearchReplace->setEnabled(state.replace);
    actSearchNext->setEnabled(state.find);
    if (state.disableSqlType) cmb_sql_type->setEnabled(false);
}

// After a session the type box follows the tab's type lock again.
void TF_main::syncToolbar(EditorTab* tab) {
    if (m_debugOwner && m_debugOwner != tab) return;
    const ToolbarState state = tab->SyncToolbar();
    applyToolbar(state);
    if (!state.disableSqlType && tab == activeEditorTab())
        cmb_sql_type->setEnabled(tab->typeLock() == 0);
}

void TF_main::pg_mainChange() {
    QWidget* page = pg_main->currentWidget();
    if (page == tab_object) {
        if (m_debugOwner) return;
        btn_new->setEnabled(true);
        applyToolbar(ToolbarState{});
        cmb_sql_type->setEnabled(false);
        return;
    }
    EditorTab* tab = tabOfPage(page);
    if (!tab || !tab->registryEntry() || !tab->registryEntry()->program) return;
    if (Tdatabase_rec* rec =
            FindDatabaseRecByConnection(GetConnection(tab->registryEntry()->program.get())))
        cmb_database->setCurrentIndex(cmb_database->findText(toQString(rec->name)));
    else
        tab->SetDebugDatabase(TargetDatabase());
    syncToolbar(tab);
    // A session keeps the type fixed on every page until it ends.
    cmb_sql_type->setEnabled(!m_debugOwner && tab->typeLock() == 0);
    cmb_sql_type->setCurrentIndex(tab->sqlType());
    tab->editor()->setReadOnly(m_debugOwner != nullptr);
}

void TF_main::btn_newClick() {
    RunGuarded([&] { OpenEditorTab("", "", "", 0, 0); });
}

// The tab makes itself the debug owner, and gives it up again when the start fails.
void TF_main::btn_begClick() {
    EditorTab* tab = activeEditorTab();
    if (!tab) return;
    RunGuarded([&] { tab->BeginDebug(); });
    syncToolbar(tab);
}

void TF_main::debugCommand(void (EditorTab::*command)()) {
    if (!activeEditorTab()) return;
    ShowDebugOwner();
    EditorTab* tab = activeEditorTab();
    RunGuarded([&] { (tab->*command)(); });
    syncToolbar(tab);
}

void TF_main::btn_stepClick() { debugCommand(&EditorTab::StepDebug); }
void TF_main::btn_traceClick() { debugCommand(&EditorTab::TraceDebug); }
void TF_main::btn_continueClick() { debugCommand(&EditorTab::ContinueDebug); }

// The tab gives up being the debug owner once its session has ended.
void TF_main::btn_endClick() { debugCommand(&EditorTab::EndDebug); }

void TF_main::btn_runClick() {
    EditorTab* tab = activeEditorTab();
    if (!tab) return;
    RunGuarded([&] { tab->RunEditor(); });
}

void TF_main::cmb_sql_typeChange(int index) {
    if (EditorTab* tab = activeEditorTab()) tab->SetSqlType(static_cast<std::int8_t>(index));
}

// A tab that keeps its database (and the edits of its data page) shows it in the box again.
void TF_main::cmb_databaseChange(int) {
    Tdatabase_rec* chosen = FindDatabaseRec(fromQString(cmb_database->currentText()));
    EditorTab* tab = activeEditorTab();
    if (tab && !tab->MayChangeDatabase(chosen)) {
        if (tab->database())
            cmb_database->setCurrentIndex(cmb_database->findText(toQString(tab->database()->name)));
        return;
    }
    SetTabDatabase(chosen);
}

// --- files ---

void TF_main::actFileOpenExecute() {
    if (dlg_open->exec() != QDialog::Accepted) return;
    const QStringList files = dlg_open->selectedFiles();
    if (files.isEmpty()) return;
    RunGuarded([&] { OpenEditorTab("", "", fromQString(files.front()), 0, 0); });
}

void TF_main::actFileSaveExecute() {
    EditorTab* tab = activeEditorTab();
    if (!tab) return;
    QString proposed = tab->fileName();
    if (proposed.isEmpty() && tab->registryEntry()) proposed = toQString(tab->registryEntry()->name);
    dlg_save->selectFile(proposed);
    if (dlg_save->exec() != QDialog::Accepted) return;
    const QStringList files = dlg_save->selectedFiles();
    if (!files.isEmpty()) SaveActiveTabTo(files.front());
}

bool TF_main::SaveActiveTabTo(const QString& chosenPath) {
    EditorTab* tab = activeEditorTab();
    if (!tab) return false;
    const std::string path = ScriptSavePath(fromQString(chosenPath));
    if (QFileInfo::exists(toQString(path)) &&
        ShowMessageDialog(DialogType::Warning, QStringLiteral("文件已存在,是否覆盖?"),
                          {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes)
        return false;
    bool written = false;
    RunGuarded([&] {
        WriteScriptFile(path, tab->savedText());
        tab->editor()->document()->setModified(false);
        written = true;
    });
    return written;
}

// --- closing ---

void TF_main::closeEvent(QCloseEvent* event) {
    if (closeQuery())
        event->accept();
    else
        event->ignore();
}

// An active editor tab is closed instead of the window; the window itself asks first and
// never frees the records while a run uses one of their connections.
bool TF_main::closeQuery() {
    if (EditorTab* tab = activeEditorTab()) {
        if (confirmDiscardChanges(tab)) CloseEditorTab(tab);
        return false;
    }
    if (AnyConnectionInUse()) {
        ShowMessageDialog(DialogType::Information, QString::fromUtf8(kConnectionBusyText),
                          {DialogButton::Ok});
        return false;
    }
    if (ShowMessageDialog(DialogType::Information, QStringLiteral("是否退出?"),
                          {DialogButton::Yes, DialogButton::No}) != DialogButton::Yes)
        return false;
    FreeDatabaseRecs();
    return true;
}
