// An editor tab's program run: a plain run or the store of a function or procedure.
#include "workbench/program_runner.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "foundation/database_rec.h"
#include "interpreter/debugger.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "interpreter/registry.h"
#include "platform/fb/query.h"
#include "platform/rtl/text_trim.h"
#include "workbench/dialogs.h"
#include "workbench/qt_text.h"
#include "workbench/script_runner.h"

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

// The p_object row of that name (compared without case) as stored: its exact name and flag.
struct StoredRow {
    bool found = false;
    std::string name;
    std::string flag;
};

StoredRow findStoredRow(fb::Connection* connection, const std::string& name) {
    fb::Query query(connection,
                    "select obj_name, flag from p_object where lower(obj_name) = lower(:obj_name)");
    query.params().byName("obj_name").setValue(fb::Value::text(name));
    const fb::ResultSet rows = query.open();
    if (rows.rows.empty()) return {};
    const auto& row = rows.rows.front();
    return {true, row.at(0).toText(), row.at(1).isNull() ? "" : row.at(1).toText()};
}

// The flag counts the stored versions; a missing flag counts as none.
std::string nextFlag(const std::string& flag) {
    const std::string_view digits = rtl::trimBlanks(flag);
    std::int64_t value = 0;
    if (!digits.empty()) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc() || end != digits.data() + digits.size())
            throw UserError("'" + flag + "' is not a valid integer value");
    }
    return std::to_string(value + 1);
}

void insertRow(fb::Connection* connection, const std::string& name, const std::string& data) {
    fb::Query insert(connection,
                     "insert into p_object (obj_name, data, flag) values (:obj_name, :data, '1')");
    insert.params().byName("obj_name").setValue(fb::Value::text(name));
    insert.params().byName("data").setValue(fb::Value::text(data));
    insert.execute();
}

void updateRow(fb::Connection* connection, const StoredRow& row, const std::string& data) {
    fb::Query update(connection,
                     "update p_object set data = :data, flag = :flag where obj_name = :obj_name");
    update.params().byName("data").setValue(fb::Value::text(data));
    update.params().byName("flag").setValue(fb::Value::text(nextFlag(row.flag)));
    update.params().byName("obj_name").setValue(fb::Value::text(row.name));
    update.execute();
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
        const StoredRow row = findStoredRow(connection, name);
        if (create && row.found)
            notice = "对象已存在:" + name;
        else if (!create && !row.found)
            notice = "对象不存在:" + name;
        else if (create)
            insertRow(connection, name, whole);
        else
            updateRow(connection, row, whole);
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
