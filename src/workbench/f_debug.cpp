// The editor tab: run command, result and message pages, toolbar state, and the debugger.
#include "workbench/f_debug.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QVBoxLayout>

#include "foundation/database_rec.h"
#include "interpreter/debugger.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/registry.h"
#include "workbench/column_chooser.h"
#include "workbench/command_guard.h"
#include "workbench/connection_use.h"
#include "workbench/data_page.h"
#include "workbench/dataset_model.h"
#include "workbench/debug_grids.h"
#include "workbench/editor_support.h"
#include "workbench/grid_view.h"
#include "workbench/make_child.h"
#include "workbench/program_runner.h"

namespace {

// Clears a flag however the run ends.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningFlag() { m_flag = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& m_flag;
};

constexpr const char* kResultPageProperty = "resultPage";
constexpr const char* kNoEntryText = "传入的参数为空!";
// Print output reaches the message page at most this often while a program runs.
constexpr qint64 kPrintFlushMilliseconds = 100;
// The user's input is taken between statements at most this often: a pass of the event loop
// per printed line would cost more than the print itself.
constexpr qint64 kEventPassMilliseconds = 10;

// The parameter grid lets only the value be typed; the variable grid is for display.
class VariableGridModel final : public DataSetModel {
public:
    VariableGridModel(bool valuesEditable, QObject* parent)
        : DataSetModel(parent), m_valuesEditable(valuesEditable) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = DataSetModel::flags(index);
        if (m_valuesEditable && isValueColumn(index)) flags |= Qt::ItemIsEditable;
        return flags;
    }

    // The editor starts from the whole value, so an editor left as it opened changes nothing.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::EditRole || !isValueColumn(index) || index.row() >= rowCount())
            return DataSetModel::data(index, role);
        return toQString(dataSet()->valueAt(index.row() + 1, fieldOfColumn(index.column())).text());
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !m_valuesEditable || !isValueColumn(index)) return false;
        if (value.toString() == data(index, Qt::EditRole).toString()) return true;
        dataset::DataSet& grid = *dataSet();
        grid.setRecNo(index.row() + 1);
        grid.edit();
        grid.setValue("var_value", fb::Value::text(fromQString(value.toString())));
        grid.post();
        return true;
    }

private:
    bool isValueColumn(const QModelIndex& index) const {
        return index.isValid() && shownColumn(index.column()).field == "var_value";
    }
    bool m_valuesEditable;
};

QTableView* makeVariableGrid(QWidget* parent, const char* name, const char* numberCaption,
                             dataset::DataSet& data, bool valuesEditable) {
    auto* grid = makeChild<QTableView>(parent, name);
    auto* model = new VariableGridModel(valuesEditable, grid);
    model->setWantedColumns({{"var_no", QString::fromUtf8(numberCaption), 120},
                             {"var_nm", QStringLiteral("参数名称"), 120},
                             {"var_value", QStringLiteral("参数值"), 200}});
    model->setDataSet(&data);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(valuesEditable ? QAbstractItemView::AllEditTriggers
                                         : QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// A name shows whole ("@@fetch_status" is wider than a column starts); the column only grows,
// so it does not jump while stepping.
void fitNameColumn(QTableView& grid) {
    const int wanted = static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(0);
    if (wanted > grid.columnWidth(0)) grid.setColumnWidth(0, wanted);
}

}  // namespace

// A page control frozen for a batch of page changes: with its updates off and its tab bar
// hidden it paints nothing, and it turns to no page while they come, only to the one last asked
// for when it thaws. Otherwise every turn (each new result page becomes the current one) shows,
// lays out and hides a page and walks all pages' widgets, so a run of thousands of result pages
// took minutes.
class TF_debug::FrozenPages {
public:
    explicit FrozenPages(QTabWidget& pages)
        : m_pages(pages),
          m_tabs(pages.findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)),
          m_updatesWereOn(pages.updatesEnabled()),
          m_tabsWereShown(m_tabs && m_tabs->isVisibleTo(&pages)) {
        if (m_updatesWereOn) m_pages.setUpdatesEnabled(false);
        if (m_tabsWereShown) m_tabs->hide();
    }
    ~FrozenPages() {
        if (m_tabsWereShown) m_tabs->show();
        if (m_shown && m_pages.indexOf(m_shown) >= 0) m_pages.setCurrentWidget(m_shown);
        if (m_updatesWereOn) m_pages.setUpdatesEnabled(true);
    }
    FrozenPages(const FrozenPages&) = delete;
    FrozenPages& operator=(const FrozenPages&) = delete;

    void turnTo(QWidget* page) { m_shown = page; }

private:
    QTabWidget& m_pages;
    QPointer<QWidget> m_shown;
    QTabBar* m_tabs;
    bool m_updatesWereOn;
    bool m_tabsWereShown;
};

// Print output before a run's first result page shows as it comes; from that page on the pages
// stand still until the run ends, which shows the last page asked for.
class TF_debug::RunPageHold {
public:
    explicit RunPageHold(TF_debug& tab) : m_tab(tab), m_outer(tab.m_holdPages) {
        m_tab.m_holdPages = true;
    }
    ~RunPageHold() {
        m_tab.m_holdPages = m_outer;
        if (!m_outer) m_tab.m_frozenPages.reset();
    }
    RunPageHold(const RunPageHold&) = delete;
    RunPageHold& operator=(const RunPageHold&) = delete;

private:
    TF_debug& m_tab;
    bool m_outer;
};

TF_debug::TF_debug(Tfun_rec* entry, EditorTabHost& host, QWidget* parent)
    : QWidget(parent),
      m_entry(entry),
      m_host(host),
      m_session(entry, this, entry && entry->caller) {
    setObjectName("F_debug");
    setWindowTitle(QStringLiteral("调试"));
    CreateVariableGrid(dbc_input);
    CreateVariableGrid(dbc_local);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* splitter = makeChild<QSplitter>(this, "spt_bottom");
    splitter->setOrientation(Qt::Vertical);
    layout->addWidget(splitter);
    buildEditor();
    buildBottomPages();
    splitter->addWidget(edt_text);
    splitter->addWidget(pgc_bottom);
    // The bottom pages keep room for the tabs down their right side.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({600, 400});
    buildStatusBar();
    layout->addWidget(findChild<QStatusBar*>("StatusBar1"));
    if (tracedCall()) buildFunctionKeys();
    m_support = std::make_unique<SqlEditorSupport>(*edt_text);
    if (!m_entry) {
        edt_text->setEnabled(false);
        return;
    }
    if (m_entry->program) {
        const std::string& source = GetSourceText(m_entry->program.get());
        showText(source, source);
    }
    setCaptionName(toQString(m_entry->name));
}

TF_debug::~TF_debug() = default;

void TF_debug::buildEditor() {
    edt_text = makeChild<CodeEditor>(this, "edt_text");
    edt_text->SetBreakpointLineColor(kBreakpointLineColor);
    // A compiled program learns each breakpoint the moment it is set or removed.
    connect(edt_text, &CodeEditor::breakpointToggled, this, [this](int signedLine) {
        if (m_entry && m_entry->program) SetBreakpoint(m_entry->program.get(), signedLine);
    });
    edt_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edt_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    edt_text->setOptions(CodeEditor::Option::EnhanceEndKey | CodeEditor::Option::ScrollPastEol |
                         CodeEditor::Option::ShowScrollHint);
    edt_text->viewport()->installEventFilter(this);
}

void TF_debug::buildBottomPages() {
    pgc_bottom = makeChild<QTabWidget>(this, "pgc_bottom");
    pgc_bottom->setTabPosition(QTabWidget::East);
    tab_param = buildParameterPage();
    pgc_bottom->addTab(tab_param, QStringLiteral("变量"));

    tab_message = makeChild<QWidget>(pgc_bottom, "tab_message");
    auto* layout = new QVBoxLayout(tab_message);
    layout->setContentsMargins(0, 0, 0, 0);
    mem_message = makeChild<QPlainTextEdit>(tab_message, "mem_message");
    mem_message->setReadOnly(true);
    // The page only shows output: keeping an undo history of it costs time on long runs.
    mem_message->setUndoRedoEnabled(false);
    layout->addWidget(mem_message);
    pgc_bottom->addTab(tab_message, QStringLiteral("消息"));

    // The editable data page of a table; hidden until the tab is bound to a table.
    tab_table = new DataPage(pgc_bottom);
    pgc_bottom->addTab(tab_table, QStringLiteral("数据"));
    pgc_bottom->setTabVisible(pgc_bottom->indexOf(tab_table), false);
    pgc_bottom->setCurrentIndex(0);
}

QWidget* TF_debug::buildParameterPage() {
    auto* page = makeChild<QWidget>(pgc_bottom, "tab_param");
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = makeChild<QSplitter>(page, "spt_param");
    grd_input = makeVariableGrid(splitter, "grd_input", "传入参数", dbc_input, true);
    grd_local = makeVariableGrid(splitter, "grd_local", "本地参数", dbc_local, false);
    splitter->addWidget(grd_input);
    splitter->addWidget(grd_local);
    layout->addWidget(splitter);
    return page;
}

void TF_debug::buildStatusBar() {
    auto* bar = makeChild<QStatusBar>(this, "StatusBar1");
    bar->setSizeGripEnabled(false);
    StatusBar1Panel0 = makeChild<QLabel>(bar, "StatusBar1Panel0");
    StatusBar1Panel1 = makeChild<QLabel>(bar, "StatusBar1Panel1");
    StatusBar1Panel0->setText(QStringLiteral("行"));
    StatusBar1Panel1->setText(QStringLiteral("列"));
    StatusBar1Panel0->setMinimumWidth(80);
    bar->addWidget(StatusBar1Panel0);
    bar->addWidget(StatusBar1Panel1);
}

// A traced call's window is out of the main window's reach: F5 to F9 work in it directly.
// Docked tabs get the keys from the main window, together with its toolbar buttons.
void TF_debug::buildFunctionKeys() {
    for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9}) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, key] { functionKey(key); });
        addAction(action);
    }
}

// A key does what the toolbar's button would, and nothing when that button would be disabled.
void TF_debug::functionKey(int key) {
    if (!m_entry) return;
    const ToolbarState state = SyncToolbar();
    switch (key) {
        case Qt::Key_F9:
            if (state.beg) RunGuarded([&] { BeginDebug(); });
            break;
        case Qt::Key_F8:
            if (state.step) RunGuarded([&] { StepDebug(); });
            break;
        case Qt::Key_F7:
            if (state.trace) RunGuarded([&] { TraceDebug(); });
            break;
        case Qt::Key_F5:
            if (state.cont) RunGuarded([&] { ContinueDebug(); });
            break;
        case Qt::Key_F6:
            if (state.end) RunGuarded([&] { EndDebug(); });
            break;
    }
    m_host.tabStateChanged();
}

// A mouse click shows the caret's line and column (keyboard moves do not).
bool TF_debug::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edt_text->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QTextCursor cursor = edt_text->textCursor();
        StatusBar1Panel0->setText(QStringLiteral("行:%1").arg(cursor.blockNumber() + 1));
        StatusBar1Panel1->setText(QStringLiteral("列:%1").arg(edt_text->caretColumn()));
    }
    return QWidget::eventFilter(watched, event);
}

void TF_debug::LoadFile(const QString& path, const std::string& bytes, const std::string& text) {
    showText(bytes, text);
    m_fileName = path;
}

// The text is shown as it is: a final line break is the last line's end, not a line more.
void TF_debug::showText(const std::string& original, const std::string& text) {
    edt_text->setPlainText(toQString(text));
    m_opened = OpenedText(original, editorText());
}

std::string TF_debug::editorText() const { return fromQString(edt_text->typedText()); }

std::string TF_debug::savedText() const { return m_opened.toFile(editorText()); }

// --- type and database ---

void TF_debug::SetSqlType(std::int8_t type) {
    if (type == m_sqlType) return;
    m_sqlType = type;
    m_support->setDialect(DialectOfSqlType(type));
    m_support->LoadNames();
    m_host.tabStateChanged();
}

void TF_debug::SetDebugDatabase(Tdatabase_rec* database) {
    if (database == m_database) return;
    m_database = database;
    if (m_entry) m_entry->connection = database ? &database->connection : nullptr;
    tab_table->setConnection(database ? &database->connection : nullptr);
    m_support->setDatabase(database);
    if (m_sqlType >= 0) m_support->LoadNames();
}

bool TF_debug::MayChangeDatabase(Tdatabase_rec* database) {
    return database == m_database || tab_table->MayDropEdits();
}

// A tab bound to a table shows its data page in place of the variables and messages.
void TF_debug::SetEditTable(const std::string& table) {
    const bool bound = tab_table->SetEditTable(table);
    pgc_bottom->setTabVisible(pgc_bottom->indexOf(tab_param), !bound);
    pgc_bottom->setTabVisible(pgc_bottom->indexOf(tab_message), !bound);
    pgc_bottom->setTabVisible(pgc_bottom->indexOf(tab_table), bound);
    if (bound) pgc_bottom->setCurrentWidget(tab_table);
}

ToolbarState TF_debug::SyncToolbar() const {
    ToolbarState state;
    if (m_debugState) {
        state.step = state.trace = state.cont = state.end = true;
        state.disableSqlType = true;
        return state;
    }
    // Output lets commands arrive during a run; another run or a debug start must wait.
    if (m_running) return state;
    state.find = state.replace = true;
    // One run at a time on every tab; a traced call's window belongs to the run waiting for it.
    if (!tracedCall() && AnyRunInProgress()) return state;
    state.beg = m_sqlType != 0;
    state.run = true;
    return state;
}

void TF_debug::SetDebugState(bool debug) {
    if (debug == m_debugState) return;
    m_debugState = debug;
    m_host.tabStateChanged();
}

// --- run command ---

void TF_debug::RunEditor() {
    if (m_running || m_debugState || AnyRunInProgress()) {
        ShowMessageDialog(DialogType::Information, QString::fromUtf8(kConnectionBusyText),
                          {DialogButton::Ok});
        return;
    }
    if (tab_table->bound()) {
        openEditableData();
        return;
    }
    if (!m_entry) throw UserError(kNoEntryText);
    Tdatabase_rec* database = FindDatabaseRec(fromQString(m_host.databaseBoxText()));
    if (!database) {
        ShowMessageDialog(DialogType::Information, QStringLiteral("请选择要运行的数据库!"),
                          {DialogButton::Ok});
        return;
    }
    SetDebugDatabase(database);
    if (database->connection.inTransaction() || ConnectionInUse(&database->connection)) {
        ShowMessageDialog(DialogType::Information, QString::fromUtf8(kConnectionBusyText),
                          {DialogButton::Ok});
        return;
    }
    if (m_sqlType == 1)
        runProgram(*database);
    else
        runScript(*database);
}

// The editor's select reads the bound table's rows onto the data page.
void TF_debug::openEditableData() {
    RunGuarded([&] {
        if (tab_table->OpenEditableData(edt_text->typedText()))
            pgc_bottom->setTabText(pgc_bottom->indexOf(tab_table), tab_table->caption());
    });
}

void TF_debug::runProgram(Tdatabase_rec& database) {
    ClearResultTabs();
    mem_message->clear();
    {
        // As for scripts: the tab and its connection stay while output turns the event loop.
        ConnectionUse use(&database.connection);
        RunningFlag running(m_running);
        m_host.tabStateChanged();
        // The text shown compiles and runs, as it does for "调试"; p_object keeps the whole of
        // it as UTF-8 with the line breaks it was opened with, whatever bytes a file held.
        const std::string shown = editorText();
        const ProgramText text{shown, fromQString(selectedText()), m_opened.toColumn(shown)};
        try {
            RunPageHold hold(*this);
            RunProgram(database, *m_entry, text, *this);
        } catch (const UserError& e) {
            flushPrintedLines();
            ShowMessageDialog(DialogType::Error, toQString(e.what()), {DialogButton::Yes});
            ShowMessageText(toQString(e.what()));
        }
        flushPrintedLines();
        applyEditorBreakpoints();
    }
    m_host.tabStateChanged();
}

void TF_debug::runScript(Tdatabase_rec& database) {
    ClearResultTabs();
    mem_message->clear();
    std::string memo;
    {
        // Output lets the event loop turn: the connection and this tab stay marked until the
        // run ends, so nothing it uses is disconnected or freed under it.
        ConnectionUse use(&database.connection);
        RunningFlag running(m_running);
        m_host.tabStateChanged();
        const ScriptSource source = scriptSource();
        try {
            RunPageHold hold(*this);
            RunScript(&database, source, this, memo, ScriptCommit::AutoDdl);
        } catch (const UserError& e) {
            if (!memo.empty()) ShowMessageText(toQString(memo));
            memo.clear();
            ShowMessageDialog(DialogType::Error, toQString(e.what()), {DialogButton::Yes});
            ShowMessageText(toQString(e.what()));
        }
    }
    if (!memo.empty()) mem_message->appendPlainText(toQString(memo));
    m_host.tabStateChanged();
}

// A block that Alt+drag selected runs as a selection does: its lines' parts joined by line
// breaks. A block of no width selects nothing.
QString TF_debug::columnBlockText() const {
    if (!edt_text->hasColumnSelection()) return {};
    const QString block = edt_text->columnSelectionText();
    return block.count(QLatin1Char('\n')) == block.size() ? QString() : block;
}

// The selection as it stands in the text, or the block; empty for none.
QString TF_debug::selectedText() const {
    const QString block = columnBlockText();
    if (!block.isEmpty()) return block;
    const QTextCursor cursor = edt_text->textCursor();
    return edt_text->typedText().mid(cursor.selectionStart(),
                                     cursor.selectionEnd() - cursor.selectionStart());
}

// A block is a script of its own; a selection is found inside the whole text.
ScriptSource TF_debug::scriptSource() const {
    const QString block = columnBlockText();
    if (!block.isEmpty()) return {block.toStdU16String(), 0, 0};
    const QTextCursor cursor = edt_text->textCursor();
    return {edt_text->typedText().toStdU16String(), cursor.selectionStart(), cursor.selectionEnd()};
}

// --- debugging ---

void TF_debug::BeginDebug() {
    edt_text->SetExecutionLineColor(kExecutionLineColor);
    if (!m_entry) throw UserError(kNoEntryText);
    if (!m_entry->program || m_debugState) return;
    // A session started inside a run would walk its program under the run's statements.
    if (!tracedCall() && AnyRunInProgress()) {
        ShowMessageDialog(DialogType::Information, QString::fromUtf8(kConnectionBusyText),
                          {DialogButton::Ok});
        return;
    }
    ClearResultTabs();
    mem_message->clear();
    m_printedLines.clear();
    // The last line ends with a break, as the program's own text is shown; once is enough.
    if (!edt_text->toPlainText().endsWith(QLatin1Char('\n'))) edt_text->appendPlainText(QString());
    if (!tracedCall()) m_host.SetDebugOwner(this);
    try {
        if (!tracedCall()) enterTopLevelDebug();
        m_session.Begin();
    } catch (...) {
        // A start that failed leaves no session: editors writable, the toolbar as before.
        finishEndedDebug();
        throw;
    }
    applyEditorBreakpoints();
    refreshGrids(true);
    edt_text->SetExecutionLine(m_session.executionLine());
    showCaptionOfHeader();
    SetDebugState(true);
}

// The program is compiled from the editor's whole text on the database of cmb_database.
void TF_debug::enterTopLevelDebug() {
    Tuser_fun* program = m_entry->program.get();
    if (Tdatabase_rec* database = FindDatabaseRec(fromQString(m_host.databaseBoxText()))) {
        SetDebugDatabase(database);
        SetConnection(program, &database->connection);
    }
    SetSourceText(program, fromQString(edt_text->typedText()));
}

// A program without a header (a plain program) keeps the name the tab had.
void TF_debug::showCaptionOfHeader() {
    if (!m_entry->name.empty() || !m_entry->program) return;
    const QString header = toQString(m_entry->program->header_name).trimmed();
    if (!header.isEmpty()) setCaptionName(header);
}

void TF_debug::setCaptionName(const QString& name) {
    setWindowTitle(name + "(" + QString::number(m_entry ? m_entry->depth : 0) + ")");
}

void TF_debug::resumeDebug(std::uint8_t mode) {
    if (!m_entry) throw UserError(kNoEntryText);
    postGridEdits();
    if (!m_debugState || !m_entry->program) return;
    // A typed value that does not fit its parameter stops the command before anything runs.
    StoreInputValues(dbc_input, m_entry->program->parameters);
    {
        RunningFlag running(m_running);
        RunPageHold hold(*this);
        if (mode == DebugMode::Step && !tracedCall()) m_host.SetDebugOwner(this);
        m_session.Resume(mode);
    }
    flushPrintedLines();
    refreshGrids(false);
    if (CheckRunError()) return;
    if (m_session.debugging())
        edt_text->SetExecutionLine(m_session.executionLine());
    else
        finishEndedDebug();
}

// A value still being typed into a grid counts: the command sees it as if Enter had been pressed.
void TF_debug::postGridEdits() {
    PostOpenEditor(*grd_input);
    PostOpenEditor(*grd_local);
}

bool TF_debug::CheckRunError() {
    if (m_session.errorText().empty()) return false;
    m_printedLines.clear();
    mem_message->setPlainText(toQString(m_session.errorText()));
    pgc_bottom->setCurrentWidget(tab_message);
    if (m_session.debugging()) m_session.End();
    finishEndedDebug();
    return true;
}

void TF_debug::EndDebug() {
    if (!m_entry) throw UserError(kNoEntryText);
    postGridEdits();
    m_session.End();
    // During a walk the end waits for the walk's return; the resume finishes it.
    if (m_session.debugging()) return;
    finishEndedDebug();
}

void TF_debug::finishEndedDebug() {
    edt_text->SetExecutionLine(-1);
    if (!tracedCall() && m_host.debugOwner() == this) m_host.SetDebugOwner(nullptr);
    SetDebugState(false);
}

// The editor's marks are the breakpoints: a compile starts the program with none.
void TF_debug::applyEditorBreakpoints() {
    if (!m_entry || !m_entry->program) return;
    for (int line : edt_text->breakpointLines()) SetBreakpoint(m_entry->program.get(), line);
}

void TF_debug::refreshGrids(bool refresh) {
    const Tuser_fun* program = m_entry->program.get();
    FillLocalGrid(dbc_local, program->variables, refresh);
    FillInputGrid(dbc_input, program->parameters, refresh);
    fitNameColumn(*grd_local);
    fitNameColumn(*grd_input);
}

void TF_debug::ShowLine(int line) {
    const QTextBlock block = edt_text->document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    edt_text->setTextCursor(cursor);
    edt_text->ensureCursorVisible();
}

// --- closing ---

bool TF_debug::CloseQuery() {
    if (m_debugState) {
        ShowMessageDialog(DialogType::Warning, QStringLiteral("调试状态不能关闭窗体!"),
                          {DialogButton::Yes});
        return false;
    }
    if (m_running) {
        ShowMessageDialog(DialogType::Information, QString::fromUtf8(kConnectionBusyText),
                          {DialogButton::Ok});
        return false;
    }
    return true;
}

// Only a traced call's window is closed as a window; docked tabs close through the main window.
void TF_debug::closeEvent(QCloseEvent* event) {
    if (!tracedCall() || m_closed) {
        QWidget::closeEvent(event);
        return;
    }
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    windowClosed();
    event->accept();
}

void TF_debug::CloseTracedWindow() {
    if (m_closed) return;
    SetDebugState(false);
    edt_text->SetExecutionLine(-1);
    windowClosed();
    hide();
}

void TF_debug::windowClosed() {
    m_closed = true;
    m_session.WindowClosed();
    emit tracedWindowClosed();
}

// --- result and message pages ---

void TF_debug::AddResultTab(const dataset::DataSet& rows) { addResultPage(rows); }

void TF_debug::addResultPage(const dataset::DataSet& rows) {
    if (m_holdPages && !m_frozenPages) m_frozenPages = std::make_unique<FrozenPages>(*pgc_bottom);
    // The rows are lent for the call only: the page keeps a copy of its own.
    auto copy = std::make_unique<dataset::DataSet>();
    CopyDataSetRows(rows, *copy);
    copy->setReadOnly(true);
    auto* grid = new QTableView(pgc_bottom);
    grid->setObjectName("dgrid_result");
    grid->setProperty(kResultPageProperty, true);
    auto* model = new DataSetModel(grid);
    model->setOwnedDataSet(std::move(copy));
    grid->setModel(model);
    AttachDataPopup(grid);
    AttachColumnChooser(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    const int index = pgc_bottom->addTab(grid, QString());
    FitColumnsToContents(*grid, pgc_bottom->width());
    pgc_bottom->setTabText(index, resultCaption(index));
    showPage(grid);
}

void TF_debug::showPage(QWidget* page) {
    if (m_frozenPages)
        m_frozenPages->turnTo(page);
    else
        pgc_bottom->setCurrentWidget(page);
}

// "数据" and the page's place among the shown pages less one, so that a run, which starts by
// removing the pages of the one before, shows "数据1" first beside the variable and message
// pages. The window numbers its pages itself: a count kept by the interpreter would go on
// from one run to the next.
QString TF_debug::resultCaption(int index) const {
    int shownBefore = 0;
    for (int i = 0; i < index; ++i)
        if (pgc_bottom->isTabVisible(i)) ++shownBefore;
    return QStringLiteral("数据%1").arg(shownBefore - 1);
}

int TF_debug::resultPageCount() const {
    int count = 0;
    for (int i = 0; i < pgc_bottom->count(); ++i)
        if (pgc_bottom->widget(i)->property(kResultPageProperty).toBool()) ++count;
    return count;
}

void TF_debug::ClearResultTabs() {
    // The pages go from behind the one in front: removing the page in front turns to another,
    // once for each page removed.
    if (pgc_bottom->currentWidget()->property(kResultPageProperty).toBool())
        pgc_bottom->setCurrentWidget(tab_message);
    FrozenPages frozen(*pgc_bottom);
    for (int i = pgc_bottom->count() - 1; i >= 0; --i) {
        QWidget* page = pgc_bottom->widget(i);
        if (!page->property(kResultPageProperty).toBool()) continue;
        pgc_bottom->removeTab(i);
        delete page;
    }
}

void TF_debug::ShowMessagePage() { showPage(tab_message); }

void TF_debug::ShowMessageText(const QString& text) {
    flushPrintedLines();
    mem_message->appendPlainText(text);
    ShowMessagePage();
}

QString TF_debug::messageText() {
    flushPrintedLines();
    return mem_message->toPlainText();
}

// One append per batch: a program printing many lines does not repaint the page per line.
void TF_debug::queuePrintedLine(QString line) {
    if (m_printedLines.isEmpty()) m_sinceFlush.start();
    m_printedLines.append(std::move(line));
}

void TF_debug::flushPrintedLines() {
    if (m_printedLines.isEmpty()) return;
    mem_message->appendPlainText(m_printedLines.join(QLatin1Char('\n')));
    m_printedLines.clear();
}

void TF_debug::PrintText(const std::string& text) { queuePrintedLine(toQString(text)); }

void TF_debug::PrintInteger(std::int64_t value) { queuePrintedLine(QString::number(value)); }

void TF_debug::MessageText(const std::string& text) { ShowMessageText(toQString(text)); }

void TF_debug::ResultPage(const std::string&, const dataset::DataSet& rows) {
    flushPrintedLines();
    addResultPage(rows);
}

void TF_debug::ProcessEvents() {
    if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < kEventPassMilliseconds) return;
    if (!m_printedLines.isEmpty() && m_sinceFlush.elapsed() >= kPrintFlushMilliseconds)
        flushPrintedLines();
    QApplication::processEvents();
    m_sinceEvents.start();
}
