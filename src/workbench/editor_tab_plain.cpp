// The interim editor tab.
#include "workbench/editor_tab_plain.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/database_rec.h"
#include "interpreter/debugger.h"
#include "interpreter/fun_rec.h"
#include "workbench/command_guard.h"
#include "workbench/connection_use.h"
#include "workbench/dataset_model.h"
#include "workbench/editor_support.h"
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

}  // namespace

PlainEditorTab::PlainEditorTab(Tfun_rec* entry, EditorTabHost& host, QWidget* parent)
    : QWidget(parent), m_entry(entry), m_host(host) {
    setObjectName("F_debug");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = makeChild<QSplitter>(this, "spt_bottom");
    splitter->setOrientation(Qt::Vertical);
    layout->addWidget(splitter);
    buildEditor();
    buildBottomPages();
    splitter->addWidget(edt_text);
    splitter->addWidget(pgc_bottom);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    m_support = std::make_unique<SqlEditorSupport>(*edt_text);
    if (m_entry) {
        if (m_entry->program) edt_text->setPlainText(toQString(GetSourceText(m_entry->program.get())));
        setWindowTitle(toQString(m_entry->name) + "(" + QString::number(m_entry->depth) + ")");
    } else {
        edt_text->setEnabled(false);
    }
}

PlainEditorTab::~PlainEditorTab() = default;

void PlainEditorTab::buildEditor() {
    edt_text = makeChild<CodeEditor>(this, "edt_text");
    edt_text->SetBreakpointLineColor(kBreakpointLineColor);
    // A compiled program learns each breakpoint the moment it is set or removed.
    connect(edt_text, &CodeEditor::breakpointToggled, this, [this](int signedLine) {
        if (m_entry && m_entry->program) SetBreakpoint(m_entry->program.get(), signedLine);
    });
    edt_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edt_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    edt_text->setTabStopDistance(2 * edt_text->fontMetrics().horizontalAdvance(' '));
}

void PlainEditorTab::buildBottomPages() {
    pgc_bottom = makeChild<QTabWidget>(this, "pgc_bottom");
    pgc_bottom->setTabPosition(QTabWidget::East);
    tab_message = makeChild<QWidget>(pgc_bottom, "tab_message");
    auto* layout = new QVBoxLayout(tab_message);
    layout->setContentsMargins(0, 0, 0, 0);
    mem_message = makeChild<QPlainTextEdit>(tab_message, "mem_message");
    mem_message->setReadOnly(true);
    layout->addWidget(mem_message);
    pgc_bottom->addTab(tab_message, QStringLiteral("消息"));
}

void PlainEditorTab::LoadFile(const QString& path, const QString& text) {
    edt_text->setPlainText(text);
    m_fileName = path;
}

void PlainEditorTab::SetSqlType(std::int8_t type) {
    if (type == m_sqlType) return;
    m_sqlType = type;
    m_support->setDialect(DialectOfSqlType(type));
    m_support->LoadNames();
    m_host.tabStateChanged();
}

void PlainEditorTab::SetDebugDatabase(Tdatabase_rec* database) {
    if (database == m_database) return;
    m_database = database;
    if (m_entry) m_entry->connection = database ? &database->connection : nullptr;
    m_support->setDatabase(database);
    if (m_sqlType >= 0) m_support->LoadNames();
}

// Debugging comes with the full editor tab; "执行" runs scripts and programs alike.
ToolbarState PlainEditorTab::SyncToolbar() const {
    ToolbarState state;
    state.run = !m_running;
    return state;
}

void PlainEditorTab::RunEditor() {
    if (m_running) {
        ShowMessageDialog(DialogType::Information, QString::fromUtf8(kConnectionBusyText),
                          {DialogButton::Ok});
        return;
    }
    if (!m_entry) throw UserError("传入的参数为空!");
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

void PlainEditorTab::runProgram(Tdatabase_rec& database) {
    ClearResultTabs();
    mem_message->clear();
    {
        // As for scripts: the tab and its connection stay while output turns the event loop.
        ConnectionUse use(&database.connection);
        RunningFlag running(m_running);
        m_host.tabStateChanged();
        const QString whole = edt_text->toPlainText();
        const QTextCursor cursor = edt_text->textCursor();
        const ProgramText text{
            fromQString(whole),
            fromQString(whole.mid(cursor.selectionStart(),
                                  cursor.selectionEnd() - cursor.selectionStart()))};
        try {
            RunProgram(database, *m_entry, text, *this);
        } catch (const UserError& e) {
            ShowMessageDialog(DialogType::Error, toQString(e.what()), {DialogButton::Yes});
            ShowMessageText(toQString(e.what()));
        }
    }
    m_host.tabStateChanged();
}

void PlainEditorTab::runScript(Tdatabase_rec& database) {
    ClearResultTabs();
    mem_message->clear();
    std::string memo;
    {
        // Output lets the event loop turn: the connection and this tab stay marked until the
        // run ends, so nothing it uses is disconnected or freed under it.
        ConnectionUse use(&database.connection);
        RunningFlag running(m_running);
        m_host.tabStateChanged();
        const QTextCursor cursor = edt_text->textCursor();
        const ScriptSource source{edt_text->toPlainText().toStdU16String(),
                                  cursor.selectionStart(), cursor.selectionEnd()};
        try {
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

bool PlainEditorTab::CloseQuery() {
    if (debugging()) {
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

void PlainEditorTab::AddResultTab(const dataset::DataSet& rows) {
    addResultPage(QStringLiteral("数据%1").arg(resultPageCount() + 1), rows);
}

void PlainEditorTab::addResultPage(const QString& caption, const dataset::DataSet& rows) {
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
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->resizeColumnsToContents();
    pgc_bottom->addTab(grid, caption);
    pgc_bottom->setCurrentWidget(grid);
}

int PlainEditorTab::resultPageCount() const {
    int count = 0;
    for (int i = 0; i < pgc_bottom->count(); ++i)
        if (pgc_bottom->widget(i)->property(kResultPageProperty).toBool()) ++count;
    return count;
}

void PlainEditorTab::ClearResultTabs() {
    for (int i = pgc_bottom->count() - 1; i >= 0; --i) {
        QWidget* page = pgc_bottom->widget(i);
        if (!page->property(kResultPageProperty).toBool()) continue;
        pgc_bottom->removeTab(i);
        delete page;
    }
}

void PlainEditorTab::ShowMessagePage() { pgc_bottom->setCurrentWidget(tab_message); }

void PlainEditorTab::ShowMessageText(const QString& text) {
    mem_message->appendPlainText(text);
    ShowMessagePage();
}

void PlainEditorTab::PrintText(const std::string& text) {
    mem_message->appendPlainText(toQString(text));
}

void PlainEditorTab::PrintInteger(std::int64_t value) {
    mem_message->appendPlainText(QString::number(value));
}

void PlainEditorTab::MessageText(const std::string& text) { ShowMessageText(toQString(text)); }

void PlainEditorTab::ResultPage(const std::string& caption, const dataset::DataSet& rows) {
    addResultPage(toQString(caption), rows);
}

void PlainEditorTab::ProcessEvents() { QApplication::processEvents(); }
