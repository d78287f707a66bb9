// The script library: import of files and runs of library scripts against a database.
#include "workbench/script_library.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

#include "foundation/database_rec.h"
#include "interpreter/debugger.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/registry.h"
#include "platform/fb/transaction_scope.h"
#include "platform/rtl/text_trim.h"
#include "platform/user_error.h"
#include "workbench/connection_use.h"
#include "workbench/dialogs.h"
#include "workbench/qt_text.h"
#include "workbench/script_files.h"
#include "workbench/script_runner.h"
#include "workbench/stored_program_rows.h"

namespace {

constexpr const char* kLibrarySql = "select obj_name,data,is_active from p_object order by obj_name ";

void showError(const std::string& text) {
    ShowMessageDialog(DialogType::Error, toQString(text), {DialogButton::Yes});
}

// A run goes through many scripts: the box says which one failed.
void showScriptError(const std::string& name, const std::string& error) {
    showError("脚本：" + name + "\r\n错误：" + error);
}

// A row that could not be written would otherwise go out with the library's next write.
void dropFailedRow(dataset::DataSet& rows) {
    if (rows.state() != dataset::State::Browse) rows.cancel();
    rows.cancelUpdates();
}

bool askStopImport(const std::string& path, const std::string& error) {
    const std::string text =
        "导入错语，是否中止?\r\n文件：" + path + "\r\n错误：" + error;
    return ShowMessageDialog(DialogType::Error, toQString(text),
                             {DialogButton::Yes, DialogButton::No}) == DialogButton::Yes;
}

// The entry of one script run, freed however the run ends.
class ScriptEntry {
public:
    ScriptEntry(fb::Connection* connection, const std::string& script)
        : m_entry(CreateFunRec("", connection, script, "", nullptr)) {}
    ~ScriptEntry() {
        try {
            FreeFunRec(m_entry);
        } catch (...) {
            // The run has ended, so the entry is not running; nothing to tell the user.
        }
    }
    ScriptEntry(const ScriptEntry&) = delete;
    ScriptEntry& operator=(const ScriptEntry&) = delete;

    Tfun_rec& entry() { return *m_entry; }
    Tuser_fun& program() { return *m_entry->program; }

private:
    Tfun_rec* m_entry;
};

bool isStoredProgram(const Tuser_fun& program) {
    return program.program_kind == ProgramKind::Function ||
           program.program_kind == ProgramKind::Procedure;
}

// A new row gets flag 1, a stored one its flag counted up, as the editor tab stores programs:
// the registry rereads a program whose flag changed.
void storeProgram(fb::Connection* connection, const Tuser_fun& program, const std::string& script) {
    const std::string name(rtl::trimBlanks(program.header_name));
    if (name.empty()) throw UserError("过程名称不能为空!");
    const StoredProgramRow row = FindStoredProgramRow(connection, name);
    if (row.found)
        UpdateStoredProgram(connection, row, script);
    else
        InsertStoredProgram(connection, name, script);
}

// What the scripts of one run print, by script, shown together once the run has ended: a
// box per script would stop a run of many scripts at every one that prints.
class PrintedOutput final : public DebugWindow {
public:
    void beginScript(const std::string& name) { m_current = name; }
    void PrintText(const std::string& text) override { addLine(text); }
    void PrintInteger(std::int64_t value) override { addLine(std::to_string(value)); }
    // Row counts and result pages are an editor tab's business; a library run shows prints.
    void MessageText(const std::string&) override {}
    void ResultPage(const std::string&, const dataset::DataSet&) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    // "脚本：" and the name, then its printed lines, for each script that printed.
    std::string text() const { return m_text; }

private:
    void addLine(const std::string& line) {
        if (m_current != m_lastShown) {
            m_text += (m_text.empty() ? "" : "\r\n\r\n") + ("脚本：" + m_current);
            m_lastShown = m_current;
        }
        m_text += "\r\n" + line;
    }

    std::string m_current;
    std::string m_lastShown;
    std::string m_text;
};

// Compiles the script on the connection, then runs it or stores it.
void compileAndRun(fb::Connection* connection, ScriptEntry& script, const std::string& text,
                   DebugWindow& output) {
    Tuser_fun* program = &script.program();
    CompileProgram(program);
    // A stored program may be what the others call: they check their stored flag again.
    FlagStaleFunRecs(&script.entry());
    if (isStoredProgram(*program))
        storeProgram(connection, *program, text);
    else
        RunOnConnection(program, connection, &output);
}

// Grids over the target's p_object show what was stored.
void refreshStoredPrograms(Tdatabase_rec& target) {
    dataset::DataSet& stored = target.dataset(CatalogCategory::StoredPrograms);
    if (stored.active() && stored.changeCount() == 0) stored.refresh();
}

}  // namespace

ScriptLibrary::ScriptLibrary(fb::Connection* master)
    : m_master(master), qry_object(master, kLibrarySql), prd_object("prd_object", &qry_object) {
    cds_object.setProvider(&prd_object);
}

void ScriptLibrary::Open() {
    if (cds_object.active()) cds_object.close();
    cds_object.open();
}

void ScriptLibrary::ImportScripts(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        try {
            const std::string text = ReadScriptFile(path);
            cds_object.append();
            cds_object.setValue("obj_name", fb::Value::text(path));
            cds_object.setValue("data", fb::Value::text(text));
            cds_object.post();
            cds_object.applyUpdates(*m_master);
        } catch (const UserError& e) {
            dropFailedRow(cds_object);
            if (askStopImport(path, e.what())) return;
        }
    }
}

void ScriptLibrary::RunScripts(const std::vector<std::string>& names, Tdatabase_rec& target) {
    if (m_running) return;
    const QScopedValueRollback<bool> running(m_running, true);
    const dataset::DataSet::Bookmark start = cds_object.bookmark();
    dataset::ControlsDisabled quiet(cds_object);
    // Printing lets the event loop turn: nothing may disconnect the target meanwhile.
    ConnectionUse use(&target.connection);
    PrintedOutput printed;
    for (const std::string& name : names) {
        if (!cds_object.locate("obj_name", fb::Value::text(name), {.caseInsensitive = true})) {
            showError("对象不存在:" + name);
            continue;
        }
        const std::string stored = cds_object.value("obj_name").text();
        const std::string script = cds_object.value("data").text();
        if (target.connection.inTransaction()) {
            ShowMessageDialog(DialogType::Information, QString::fromUtf8(kConnectionBusyText),
                              {DialogButton::Ok});
            break;
        }
        printed.beginScript(stored);
        markScript(stored, runScript(target, stored, script, printed));
    }
    cds_object.gotoBookmark(start);
    cds_object.refresh();
    refreshStoredPrograms(target);
    if (!printed.text().empty())
        ShowMessageDialog(DialogType::Information, toQString(printed.text()), {DialogButton::Ok});
}

// One script in its own registry entry and transaction; true when it was committed.
bool ScriptLibrary::runScript(Tdatabase_rec& target, const std::string& name,
                              const std::string& script, DebugWindow& output) {
    fb::Connection* connection = &target.connection;
    try {
        ScriptEntry entry(connection, script);
        BeginWork(connection);
        fb::TransactionScope work(*connection);
        compileAndRun(connection, entry, script, output);
        CommitWork(connection);
        return true;
    } catch (const UserError& e) {
        showScriptError(name, e.what());
        return false;
    }
}

// Every row of the path gets the result: a file imported twice is one script.
void ScriptLibrary::markScript(const std::string& name, bool succeeded) {
    fb::Query mark(m_master, "update p_object set is_active = :is_active where obj_name = :obj_name");
    mark.params().byName("is_active").setValue(fb::Value::text(succeeded ? "Y" : "N"));
    mark.params().byName("obj_name").setValue(fb::Value::text(name));
    mark.execute();
}
