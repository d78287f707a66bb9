// Running Firebird SQL for the workbench: the transaction procedures, one statement, a single
// statement in its own transaction, and whole scripts split at their terminator with SET TERM.
// Nothing here shows a widget: results go to a ResultOwner, errors are returned or raised.
#pragma once

#include <string>
#include <string_view>

#include "platform/user_error.h"

class Tdatabase_rec;
namespace dataset {
class DataSet;
}
namespace fb {
class Connection;
}

// What shows the results of a run: an editor tab, or a console in the headless tool.
class ResultOwner {
public:
    virtual ~ResultOwner() = default;
    // A select's rows, lent for the call only: copy what must outlive it.
    virtual void AddResultTab(const dataset::DataSet& rows) = 0;
    // A statement other than a select ran: the message page comes to the front.
    virtual void ShowMessagePage() = 0;
};

// How a script commits. Editor tabs, as isql does by default, commit each DDL statement at
// once in a transaction of its own, and the other statements at the script's COMMIT or end
// (a ROLLBACK or an error rolls them back); the table designer runs its script as one
// transaction, so that a failed run leaves nothing half-applied.
enum class ScriptCommit { AutoDdl, Single };

// The text to run: the editor's whole text, and the selection within it (0-based character
// offsets, end exclusive; an empty selection runs the whole text).
struct ScriptSource {
    std::u16string text;
    int selection_start = 0;
    int selection_end = 0;
};

// The refusal of a second transaction on a connection.
class TransactionBusyError : public UserError {
public:
    TransactionBusyError() : UserError("请等待，系统正在事务处理之中...") {}
};

// A run without its database record or with the record's connection closed.
class SystemInfoLostError : public UserError {
public:
    SystemInfoLostError() : UserError("系统信息丢失,请重新进入此模块!") {}
};

// False without a connection; raises "请等待，系统正在事务处理之中..." when the connection is
// already inside a transaction.
bool BeginWork(fb::Connection* connection);
void CommitWork(fb::Connection* connection);
void RollbackWork(fb::Connection* connection);

// One statement, prepared in the database's own dialect as its isql would (programs of the
// procedural language keep the connection's); its row count (rows fetched by a select, rows
// changed otherwise). What a statement returns goes to the owner, when there is one: the rows
// of a select or a selectable EXECUTE BLOCK, the row of a RETURNING clause or of EXECUTE
// PROCEDURE with output parameters.
int ExecuteStatement(fb::Connection* connection, const std::string& statement, ResultOwner* owner);

// One statement in a transaction of its own: false when there is no connection; committed
// when it ran; on an error rolled back and the error raised again. (The designers' "only SQL"
// choice, which puts the statement into an editor tab instead, is the main window's.)
bool ExecuteInTransaction(fb::Connection* connection, const std::string& sql, ResultOwner* owner);

// The terminator to use after the statement text[start, position - 1), which the current
// terminator at the 1-based position ends. When the statement ends, outside strings, quoted
// identifiers and comments, in SET, TERM (or TERMINATOR, or a beginning of it) and one word of
// signs, that word is the new terminator ("!!" for "SET TERM !! ;", "^" for
// "SET TERM ^ /* caret */ ;") and the position moves back before "SET". A statement that is
// SET TERM alone sets the default ";" back, as isql does, the position moving back before
// "SET" ("SET TERM ^" under ^ returns to ";", "SET TERM ; ;" sets ";" again); otherwise (a
// word of letters or digits, a second word) the terminator and the position stay.
std::u16string DetectSetTerm(int& position, const std::u16string& terminator,
                             std::u16string_view text, int start = 0);

// Runs the script on the record's connection; the memo receives what the run reports. True
// when every statement ran and the work was committed. A failed run leaves the failing
// statement, a blank line and the database's message in the memo (with AutoDdl also the number
// of statements committed before it) and rolls back what was not committed. Raises
// SystemInfoLostError without a record or with its connection closed: the caller shows it in
// an error box with one Yes button (RunGuarded does).
bool RunScript(Tdatabase_rec* record, const ScriptSource& source, ResultOwner* owner,
               std::string& memo, ScriptCommit commit);
