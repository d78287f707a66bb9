// A statement with ":name" parameters on a connection, prepared on first use (or by prepare())
// and kept prepared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fb/field_def.h"
#include "platform/fb/result_set.h"

namespace fb {

class Connection;

// The connection must outlive its queries or disconnect first; a query whose connection
// disconnected prepares again on its next use.
class Query {
public:
    explicit Query(Connection* connection = nullptr, std::string sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection* connection() const;
    void setConnection(Connection* connection);

    // Changing the text rebuilds the parameter list (values of same-named parameters stay).
    void setSql(std::string sql);
    const std::string& sql() const;
    // Off: the text goes to the database as it stands, ":name" included (PSQL bodies).
    void setParamCheck(bool on);
    // The SQL dialect the statement is prepared in; 0 (the default) takes the connection's.
    // Quoted names need dialect 3, which a dialect-2 connection can still use per statement.
    void setDialect(int dialect);

    Params& params();
    const Params& params() const;

    // Runs the statement and reads every row; a statement that is not a select gives its
    // output row, if any. Unassigned parameters are bound as null.
    ResultSet open();
    // Runs the statement; the rows inserted, updated or deleted, or the rows a select fetched.
    std::uint64_t execute();

    // Whether a statement other than a select asks for the rows it changed: through a server
    // that is a request of its own, beside the prepare and the execute.
    enum class Changes { Counted, Uncounted };
    // Runs the statement once; `rows`, when given, receives what it returns: a select's rows or
    // another statement's output row. The rows a select fetched; for another statement the
    // rows it changed, or 0 when they are Uncounted.
    std::uint64_t run(ResultSet* rows, Changes changes);

    // Prepares the statement without running it, so that its errors come before anything runs;
    // open() and execute() then use it as it is. Outside the connection's transaction it is
    // prepared in a read-only one. Throws fb::Error.
    void prepare();
    bool prepared() const;
    // After prepare(): whether the server describes output columns for the statement: the rows
    // of a select or of an EXECUTE BLOCK that declares RETURNS, or the one row of a RETURNING
    // clause or of EXECUTE PROCEDURE with output parameters.
    bool hasOutput() const;
    void unprepare() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace fb
