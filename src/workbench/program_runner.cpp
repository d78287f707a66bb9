// An editor tab's program run: a plain run or the store of a function or procedure.
#include "workbench/program_runner.h"

#include <string>

#include "foundation/database_rec.h"
#include "interpreter/debugger.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/registry.h"
#include "platform/rtl/text_trim.h"
#include "workbench/dialogs.h"
#include "workbench/qt_text.h"
#include "workbench/script_runner.h"
#include "workbench/stored_program_rows.h"

namespace {

// Runs the work in a transaction of its own, committed when it ends normally; an error rolls
// it back and passes on unchanged.
template <typename Work>
void inTransaction(fb::Connection* connection, Work work) {
    BeginWork(connection);
    try {
        work();
        CommitWork(connection);
    } catch (...) {
        try {
            if (connection->inTransaction()) RollbackWork(connection);
        } catch (...) {
            // The first error is the one the user needs to read.
        }
        throw;
    }
}

void showNotice(const std::string& text) {
    ShowMessageDialog(DialogType::Information, toQString(text), {DialogButton::Ok});
}

void compile(Tdatabase_rec& database, Tfun_rec& entry, const std::string& source) {
    Tuser_fun* program = entry.program.get();
    CurrentConnection = &database.connection;
    SetConnection(program, &database.connection);
    entry.name.clear();
    SetProcName(program, "");
    SetSourceText(program, source);
    CompileProgram(program);
    // A create or alter may change what the others call: they check their stored flag again.
    FlagStaleFunRecs(&entry);
}

// A create stores a new row, an alter a new version of the existing one.
void storeProgram(Tdatabase_rec& database, const Tuser_fun& program, const std::string& whole,
                  DebugWindow& window) {
    const std::string name(rtl::trimBlanks(program.header_name));
    if (name.empty()) {
        showNotice("过程或函数名称获取错误");
        return;
    }
    fb::Connection* connection = &database.connection;
    const bool create = program.create_flag == 1;
    // Notices wait until the transaction has ended: a dialog turns the event loop.
    std::string notice;
    inTransaction(connection, [&] {
        const StoredProgramRow row = FindStoredProgramRow(connection, name);
        if (create && row.found)
            notice = "对象已存在:" + name;
        else if (!create && !row.found)
            notice = "对象不存在:" + name;
        else if (create)
            InsertStoredProgram(connection, name, whole);
        else
            UpdateStoredProgram(connection, row, whole);
    });
    if (!notice.empty())
        showNotice(notice);
    else
        window.MessageText(name + (create ? "：新增成功！" : "：修改成功！"));
}

bool isStoredProgram(const Tuser_fun& program) {
    return program.program_kind == ProgramKind::Function ||
           program.program_kind == ProgramKind::Procedure;
}

}  // namespace

void RunProgram(Tdatabase_rec& database, Tfun_rec& entry, const ProgramText& text,
                DebugWindow& window) {
    compile(database, entry, text.selection.empty() ? text.whole : text.selection);
    Tuser_fun* program = entry.program.get();
    if (isStoredProgram(*program)) {
        storeProgram(database, *program, text.whole, window);
        return;
    }
    inTransaction(&database.connection, [&] {
        RunWithArguments(program, &window, nullptr, false, nullptr, nullptr);
    });
}
