// What the main window asks of an editor tab: its page, its registry entry, its binding to a
// database and sql type, its run and debugging commands and its close handling.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

class QPlainTextEdit;
class QWidget;
class Tdatabase_rec;
struct Tfun_rec;

// The state of the toolbar's tab-driven buttons that a tab asks for.
struct ToolbarState {
    bool beg = false;
    bool step = false;
    bool trace = false;
    bool cont = false;
    bool end = false;
    bool run = false;
    bool find = false;
    bool replace = false;
    bool disableSqlType = false;  // else cmb_sql_type is left as it is
    bool operator==(const ToolbarState&) const = default;
};

class EditorTab;

// What a tab needs of the main window.
class EditorTabHost {
public:
    virtual ~EditorTabHost() = default;
    // The text of cmb_database: the database "执行" runs against.
    virtual QString databaseBoxText() const = 0;
    // The tab's state changed: the toolbar follows it when the tab is active.
    virtual void tabStateChanged() = 0;
    // The tab whose debugging session runs; while there is one, every editor is read-only.
    virtual EditorTab* debugOwner() const = 0;
    virtual void SetDebugOwner(EditorTab* tab) = 0;
    // Hides or shows again a docked tab whose program waits in a traced call.
    virtual void setTabVisible(EditorTab* tab, bool visible) = 0;
};

class EditorTab {
public:
    virtual ~EditorTab() = default;

    virtual QWidget* page() = 0;
    virtual QPlainTextEdit* editor() = 0;
    virtual Tfun_rec* registryEntry() const = 0;
    // The name before the depth in the caption: what the tab holds. The registry's name is
    // reduced for lookups ("sql" for a file x.sql), which would not tell the user.
    virtual void setCaptionName(const QString& name) = 0;
    // The file the tab was opened from or last loaded; empty for none.
    virtual QString fileName() const = 0;
    // The file's bytes as read, and its text as UTF-8.
    virtual void LoadFile(const QString& path, const std::string& bytes, const std::string& text) = 0;
    // The editor's text as it is saved to a file: unchanged, the bytes it was opened with.
    virtual std::string savedText() const = 0;

    virtual void SetTypeLock(std::uint8_t lock) = 0;
    virtual std::uint8_t typeLock() const = 0;
    // 0 "firebird" (a Firebird script), 1 "msserver" (a program), -1 none yet.
    virtual void SetSqlType(std::int8_t type) = 0;
    virtual std::int8_t sqlType() const = 0;
    virtual void SetDebugDatabase(Tdatabase_rec* database) = 0;
    virtual Tdatabase_rec* database() const = 0;
    // Whether the tab may go over to the database: false when the user keeps the edits of its
    // data page, which another database would drop.
    virtual bool MayChangeDatabase(Tdatabase_rec* database) = 0;
    // Binds the tab to a table: "执行" then opens the table's rows for editing on its data page.
    virtual void SetEditTable(const std::string& table) = 0;

    virtual ToolbarState SyncToolbar() const = 0;
    virtual void RunEditor() = 0;
    // A run of this tab is in progress (print lets commands arrive meanwhile).
    virtual bool running() const = 0;
    // The state "debug": a debugging session of this tab is active.
    virtual bool debugging() const = 0;
    virtual void BeginDebug() = 0;
    virtual void StepDebug() = 0;
    virtual void TraceDebug() = 0;
    virtual void ContinueDebug() = 0;
    virtual void EndDebug() = 0;

    // The tab's close question; false when it refuses (debugging, or a run in progress).
    virtual bool CloseQuery() = 0;
};
