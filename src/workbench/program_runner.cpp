// An editor tab's program run: a plain run or the store of a function or procedure.
#include "workbench/program_runner.h"

#include <string>

#include "foundation/database_rec.h"
#include "interpreter/debugger.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/registry.h"
#include "platform/fb/transaction_scope.h"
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
    fb::TransactionScope scope(*connection);
    work();
    CommitWork(connection);
}

void showNotice(const std::string& text) {
    ShowMessageDialog(DialogType::Information, toQString(text), {DialogButton::Ok});
}

void compile(Tdatabase_rec& database, Tfun_rec& entry, const std::string& source) {
    Tuser_fun* program = entry.program.get();
    SetConnection(program, &database.connection);
    entry.name.clear();
    SetProcName(program, "");
    SetSourceText(program, source);
    CompileProgram(program);
    // A create or alter may change what the others call: they check their stored flag again.
    FlagStaleFunRecs(&entry);
}

// The object grid shows p_object through the database's dataset: the row read afresh when
// nothing waits in its change log, so the checks see what the table holds.
dataset::DataSet& storedProgramRows(Tdatabase_rec& database) {
    dataset::DataSet& rows = database.dataset(CatalogCategory::StoredPrograms);
    if (!rows.active())
        OpenCatalogDataset(database, CatalogCategory::StoredPrograms);
    else if (rows.changeCount() == 0)
        rows.refresh();
    return rows;
}

// A store that failed leaves the dataset as the table is: the pending row or flag goes.
void dropFailedStore(dataset::DataSet& rows) noexcept {
    try {
        if (rows.state() == dataset::State::Edit || rows.state() == dataset::State::Insert)
            rows.cancel();
        else if (rows.changeCount() > 0)
            rows.undoLastChange();
        else
            rows.refresh();  // merged, but the commit failed
    } catch (...) {
        // The store's own error is the one to report.
    }
}

// A create appends a row with flag 1, an alter raises the flag of the existing one; either is
// written through the dataset the grid shows, so the grid has the new row or flag at once.
void storeProgram(Tdatabase_rec& database, const Tuser_fun& program, const std::string& whole,
                  DebugWindow& window) {
    const std::string name(rtl::trimBlanks(program.header_name));
    if (name.empty()) {
        showNotice("过程或函数名称获取错误");
        return;
    }
    const bool create = program.create_flag == 1;
    dataset::DataSet& rows = storedProgramRows(database);
    const bool found = rows.locate("obj_name", fb::Value::text(name), {.caseInsensitive = true});
    if (create && found) {
        showNotice("对象已存在:" + name);
        return;
    }
    if (!create && !found) {
        showNotice("对象不存在:" + name);
        return;
    }
    fb::Connection* connection = &database.connection;
    try {
        inTransaction(connection, [&] {
            if (create) {
                rows.append();
                rows.setValue("obj_name", fb::Value::text(name));
                rows.setValue("flag", fb::Value::text("1"));
            } else {
                rows.edit();
                rows.setValue("flag", fb::Value::text(NextProgramFlag(rows.value("flag").toText())));
            }
            rows.setValue("data", fb::Value::text(whole));
            rows.post();
            rows.applyUpdates(*connection);
        });
    } catch (...) {
        dropFailedStore(rows);
        throw;
    }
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
        storeProgram(database, *program, text.stored, window);
        return;
    }
    inTransaction(&database.connection, [&] {
        RunOnConnection(program, &database.connection, &window);
    });
}
