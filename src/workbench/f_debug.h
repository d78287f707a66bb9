// The editor tab (form F_debug, caption "调试"): the text of one program or script, the pages of
// its last run below it, and the line debugger's front end. A tab is docked in the main window;
// the tab of a traced call is a window of its own, shown modally while the call waits.
#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "interpreter/debug_session.h"
#include "interpreter/output.h"
#include "platform/dataset/data_set.h"
#include "workbench/code_editor.h"
#include "workbench/editor_tab.h"
#include "workbench/opened_text.h"
#include "workbench/script_runner.h"

class DataPage;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class SqlEditorSupport;

class TF_debug final : public QWidget, public EditorTab, public DebugWindow, public ResultOwner {
    Q_OBJECT

public:
    // Without an entry the editor is disabled and every command raises.
    TF_debug(Tfun_rec* entry, EditorTabHost& host, QWidget* parent = nullptr);
    ~TF_debug() override;

    QWidget* page() override { return this; }
    QPlainTextEdit* editor() override { return edt_text; }
    CodeEditor* codeEditor() { return edt_text; }
    Tfun_rec* registryEntry() const override { return m_entry; }
    QString fileName() const override { return m_fileName; }
    void LoadFile(const QString& path, const std::string& bytes, const std::string& text) override;
    std::string savedText() const override;

    void SetTypeLock(std::uint8_t lock) override { m_typeLock = lock; }
    std::uint8_t typeLock() const override { return m_typeLock; }
    void SetSqlType(std::int8_t type) override;
    std::int8_t sqlType() const override { return m_sqlType; }
    void SetDebugDatabase(Tdatabase_rec* database) override;
    Tdatabase_rec* database() const override { return m_database; }
    bool MayChangeDatabase(Tdatabase_rec* database) override;
    void SetEditTable(const std::string& table) override;

    ToolbarState SyncToolbar() const override;
    void RunEditor() override;
    bool running() const override { return m_running; }
    bool debugging() const override { return m_debugState; }
    void BeginDebug() override;
    void StepDebug() override { resumeDebug(DebugMode::Step); }
    void TraceDebug() override { resumeDebug(DebugMode::Trace); }
    void ContinueDebug() override { resumeDebug(DebugMode::Continue); }
    void EndDebug() override;
    bool CloseQuery() override;

    // The tab of a traced call: its own window, not docked.
    bool tracedCall() const { return m_session.tracedCall(); }
    // Closes a traced call's window once its debugging ended (the interpreter's request).
    void CloseTracedWindow();
    // Moves the caret to the line and shows it.
    void ShowLine(int line);
    void setCaptionName(const QString& name) override;

    // ResultOwner
    void AddResultTab(const dataset::DataSet& rows) override;
    void ShowMessagePage() override;
    // OutputSink
    void PrintText(const std::string& text) override;
    void PrintInteger(std::int64_t value) override;
    void MessageText(const std::string& text) override;
    void ResultPage(const std::string& caption, const dataset::DataSet& rows) override;
    void ProcessEvents() override;

    // Removes the result pages of the previous run; the tab's own pages stay.
    void ClearResultTabs();
    int resultPageCount() const;
    // The message page's text, with print output still waiting to be shown.
    QString messageText();
    dataset::DataSet& inputGrid() { return dbc_input; }
    dataset::DataSet& localGrid() { return dbc_local; }
    SqlEditorSupport& editorSupport() { return *m_support; }

signals:
    // A traced call's window was closed: the call waiting for it goes on.
    void tracedWindowClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEditor();
    void buildBottomPages();
    QWidget* buildParameterPage();
    void buildStatusBar();
    void buildFunctionKeys();
    void functionKey(int key);
    void showText(const std::string& original, const std::string& text);
    std::string editorText() const;

    void openEditableData();
    void runScript(Tdatabase_rec& database);
    void runProgram(Tdatabase_rec& database);
    QString columnBlockText() const;
    QString selectedText() const;
    ScriptSource scriptSource() const;
    void enterTopLevelDebug();
    void resumeDebug(std::uint8_t mode);
    void postGridEdits();
    bool CheckRunError();
    void finishEndedDebug();
    void SetDebugState(bool debug);
    void applyEditorBreakpoints();
    void refreshGrids(bool refresh);
    void showCaptionOfHeader();

    void ShowMessageText(const QString& text);
    void addResultPage(const dataset::DataSet& rows);
    void showPage(QWidget* page);
    QString resultCaption(int index) const;
    void flushPrintedLines();
    void queuePrintedLine(QString line);
    void windowClosed();

    // The bottom pages of a run stand still from its first result page to its end.
    class FrozenPages;
    class RunPageHold;

    Tfun_rec* m_entry;
    EditorTabHost& m_host;
    DebugSession m_session;
    Tdatabase_rec* m_database = nullptr;
    std::int8_t m_sqlType = -1;
    std::uint8_t m_typeLock = 0;
    bool m_debugState = false;
    bool m_running = false;
    bool m_closed = false;
    QString m_fileName;
    OpenedText m_opened;
    // Print output waits here and reaches the message page in batches.
    bool m_holdPages = false;  // a run is in progress: its first result page freezes the pages
    std::unique_ptr<FrozenPages> m_frozenPages;
    QStringList m_printedLines;
    QElapsedTimer m_sinceFlush;
    QElapsedTimer m_sinceEvents;

    dataset::DataSet dbc_input;
    dataset::DataSet dbc_local;

    CodeEditor* edt_text = nullptr;
    QTabWidget* pgc_bottom = nullptr;
    QWidget* tab_param = nullptr;
    QWidget* tab_message = nullptr;
    DataPage* tab_table = nullptr;
    QTableView* grd_input = nullptr;
    QTableView* grd_local = nullptr;
    QPlainTextEdit* mem_message = nullptr;
    QLabel* StatusBar1Panel0 = nullptr;
    QLabel* StatusBar1Panel1 = nullptr;
    // Goes before the editor it watches (members go before the widget's children).
    std::unique_ptr<SqlEditorSupport> m_support;
};
