// The interim editor tab: a plain text editor that runs its text as a Firebird script or, with
// sql type "msserver", as a program, with the message page and the result pages of the last
// run below it. It cannot debug yet.
#pragma once

#include <QWidget>
#include <memory>

#include "interpreter/output.h"
#include "workbench/code_editor.h"
#include "workbench/editor_tab.h"
#include "workbench/script_runner.h"

class QPlainTextEdit;
class QTabWidget;
class SqlEditorSupport;

class PlainEditorTab final : public QWidget,
                             public EditorTab,
                             public DebugWindow,
                             public ResultOwner {
    Q_OBJECT

public:
    PlainEditorTab(Tfun_rec* entry, EditorTabHost& host, QWidget* parent = nullptr);
    ~PlainEditorTab() override;

    QWidget* page() override { return this; }
    QPlainTextEdit* editor() override { return edt_text; }
    Tfun_rec* registryEntry() const override { return m_entry; }
    QString fileName() const override { return m_fileName; }
    void LoadFile(const QString& path, const QString& text) override;

    void SetTypeLock(std::uint8_t lock) override { m_typeLock = lock; }
    std::uint8_t typeLock() const override { return m_typeLock; }
    void SetSqlType(std::int8_t type) override;
    std::int8_t sqlType() const override { return m_sqlType; }
    void SetDebugDatabase(Tdatabase_rec* database) override;
    Tdatabase_rec* database() const override { return m_database; }

    ToolbarState SyncToolbar() const override;
    void RunEditor() override;
    bool running() const override { return m_running; }
    bool debugging() const override { return false; }
    // The line debugger comes with the full editor tab; these leave the tab as it is.
    void BeginDebug() override {}
    void StepDebug() override {}
    void TraceDebug() override {}
    void ContinueDebug() override {}
    void EndDebug() override {}
    bool CloseQuery() override;

    // ResultOwner
    void AddResultTab(const dataset::DataSet& rows) override;
    void ShowMessagePage() override;
    // OutputSink
    void PrintText(const std::string& text) override;
    void PrintInteger(std::int64_t value) override;
    void MessageText(const std::string& text) override;
    void ResultPage(const std::string& caption, const dataset::DataSet& rows) override;
    void ProcessEvents() override;

    // Removes the result pages of the previous run; the message page stays.
    void ClearResultTabs();
    int resultPageCount() const;
    // The editor's highlighter and completion popup.
    SqlEditorSupport& editorSupport() { return *m_support; }

private:
    void buildEditor();
    void buildBottomPages();
    void runScript(Tdatabase_rec& database);
    void runProgram(Tdatabase_rec& database);
    void ShowMessageText(const QString& text);
    void addResultPage(const QString& caption, const dataset::DataSet& rows);

    Tfun_rec* m_entry;
    EditorTabHost& m_host;
    Tdatabase_rec* m_database = nullptr;
    std::int8_t m_sqlType = -1;
    std::uint8_t m_typeLock = 0;
    bool m_running = false;
    QString m_fileName;

    CodeEditor* edt_text = nullptr;
    QTabWidget* pgc_bottom = nullptr;
    QWidget* tab_message = nullptr;
    QPlainTextEdit* mem_message = nullptr;
    // Goes before the editor it watches (members go before the widget's children).
    std::unique_ptr<SqlEditorSupport> m_support;
};
