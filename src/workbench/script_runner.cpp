// Running Firebird SQL for the workbench: transactions, single statements and scripts.
#include "workbench/script_runner.h"

#include <QString>
#include <cassert>
#include <utility>

#include "foundation/database_rec.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction_scope.h"
#include "workbench/qt_text.h"
#include "workbench/script_split.h"

namespace {

// A select's rows, or the one row a RETURNING clause or a procedure's output parameters give.
int showRows(fb::Query& query, ResultOwner* owner, fb::Query::Changes changes) {
    fb::ResultSet result;
    const auto count = static_cast<int>(query.run(&result, changes));
    dataset::DataSet rows;
    rows.open(std::move(result));
    if (owner) owner->AddResultTab(rows);
    return count;
}

// The prepared statement tells whether rows come back, whatever its first word: a WITH query,
// a selectable EXECUTE BLOCK, "select*from t", an insert with RETURNING.
int executeStatement(fb::Connection* connection, const std::string& statement,
                     ResultOwner* owner, fb::Query::Changes changes) {
    assert(connection);
    fb::Query query(connection, statement);
    query.setParamCheck(false);
    query.setDialect(connection->databaseDialect());
    query.prepare();
    if (query.hasOutput()) return showRows(query, owner, changes);
    const auto affected = static_cast<int>(query.run(nullptr, changes));
    if (owner) owner->ShowMessagePage();
    return affected;
}

std::string toUtf8(const std::u16string& text) {
    return fromQString(QString::fromStdU16String(text));
}

std::string successText(int lastCount) {
    return lastCount != 0 ? "影响行数:" + std::to_string(lastCount) : "执行成功!";
}

StatementKind kindOf(const std::string& sql, ScriptCommit commit) {
    return commit == ScriptCommit::AutoDdl ? ClassifyStatement(sql) : StatementKind::Other;
}

// The statement whose count the memo shows: the last one other than a COMMIT or ROLLBACK,
// which keep the count before them; the statement count when there is none.
std::size_t countedStatement(const std::vector<ScriptStatement>& statements, ScriptCommit commit) {
    for (std::size_t i = statements.size(); i-- > 0;) {
        const StatementKind kind = kindOf(toUtf8(statements[i].text), commit);
        if (kind != StatementKind::Commit && kind != StatementKind::Rollback) return i;
    }
    return statements.size();
}

// One run of a script: the statements so far committed and those waiting for a commit.
class ScriptRun {
public:
    ScriptRun(fb::Connection* connection, ResultOwner* owner, ScriptCommit commit)
        : m_connection(connection), m_owner(owner), m_commit(commit) {}

    // Only the count the memo shows is asked for: `counted` for the script's last statement
    // that has one.
    void run(const ScriptStatement& statement, bool counted) {
        const std::string sql = toUtf8(statement.text);
        const StatementKind kind = kindOf(sql, m_commit);
        if (kind == StatementKind::Commit) return commit();
        if (kind == StatementKind::Rollback) return rollback();
        const auto changes = counted ? fb::Query::Changes::Counted : fb::Query::Changes::Uncounted;
        if (kind == StatementKind::Ddl) return runDdl(sql, changes);
        m_lastCount = executeStatement(m_connection, sql, m_owner, changes);
        ++m_pending;
    }
    // The end of the script: what is pending is committed, and no new transaction starts.
    void finish() {
        CommitWork(m_connection);
        m_committed += m_pending;
        m_pending = 0;
    }

    int lastCount() const { return m_lastCount; }
    int committed() const { return m_committed; }

private:
    // As isql's automatic DDL commit: the DDL commits at once in a transaction of its own and
    // the script's other work waits for its COMMIT, ROLLBACK or end. The script's transaction
    // reads committed data, so the statements after the DDL see what it made.
    void runDdl(const std::string& sql, fb::Query::Changes changes) {
        m_lastCount = static_cast<int>(
            m_connection->executeApart(sql, m_connection->databaseDialect(), changes));
        ++m_committed;
        if (m_owner) m_owner->ShowMessagePage();
    }
    void commit() {
        finish();
        BeginWork(m_connection);
    }
    void rollback() {
        RollbackWork(m_connection);
        m_pending = 0;
        BeginWork(m_connection);
    }

    fb::Connection* m_connection;
    ResultOwner* m_owner;
    ScriptCommit m_commit;
    int m_lastCount = 0;
    int m_committed = 0;
    int m_pending = 0;
};

std::string failureText(const std::string& statement, const std::string& message) {
    return statement.empty() ? message : statement + "\n\n" + message;
}

}  // namespace

bool BeginWork(fb::Connection* connection) {
    if (!connection) return false;
    if (connection->inTransaction()) throw TransactionBusyError();
    connection->startTransaction();
    return true;
}

void CommitWork(fb::Connection* connection) {
    if (connection) connection->commit();
}

void RollbackWork(fb::Connection* connection) {
    if (connection) connection->rollback();
}

int ExecuteStatement(fb::Connection* connection, const std::string& statement, ResultOwner* owner) {
    return executeStatement(connection, statement, owner, fb::Query::Changes::Counted);
}

bool ExecuteInTransaction(fb::Connection* connection, const std::string& sql, ResultOwner* owner) {
    if (!BeginWork(connection)) return false;
    fb::TransactionScope work(*connection);
    // Nothing shows the count: the server is not asked for it.
    executeStatement(connection, sql, owner, fb::Query::Changes::Uncounted);
    CommitWork(connection);
    return true;
}

bool RunScript(Tdatabase_rec* record, const ScriptSource& source, ResultOwner* owner,
               std::string& memo, ScriptCommit commit) {
    if (!record || !record->connection.connected()) throw SystemInfoLostError();
    fb::Connection* connection = &record->connection;
    memo.clear();
    try {
        BeginWork(connection);
    } catch (const UserError& e) {
        // Mostly someone else's transaction: reported like a failed statement, and left alone.
        memo = e.what();
        if (owner) owner->ShowMessagePage();
        return false;
    }
    fb::TransactionScope work(*connection);
    ScriptRun run(connection, owner, commit);
    const std::vector<ScriptStatement> statements = SplitScript(source);
    const std::size_t counted = countedStatement(statements, commit);
    const ScriptStatement* current = nullptr;
    try {
        for (std::size_t i = 0; i < statements.size(); ++i) {
            current = &statements[i];
            run.run(statements[i], i == counted);
        }
        current = nullptr;
        run.finish();
    } catch (const UserError& e) {
        work.rollback();
        memo = failureText(current ? toUtf8(current->text) : std::string(), e.what());
        if (commit == ScriptCommit::AutoDdl)
            memo += "\n已提交的语句数:" + std::to_string(run.committed());
        if (owner) owner->ShowMessagePage();
        return false;
    }
    memo = successText(run.lastCount());
    return true;
}
