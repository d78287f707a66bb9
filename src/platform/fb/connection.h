// A named connection to one Firebird database, with at most one explicit transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fb/query.h"

namespace fb {

namespace detail {
struct ConnectionImpl;
}

// Parameters the connection reads when it connects: "Database" (a local path, opened by the
// embedded engine, or "host:path" / "host/port:path" through a server), "User_Name",
// "Password", "SQLDialect" (default 2: the dialect statements are prepared in unless they ask
// for another) and "WaitOnLocks" (default True). The client character set is always UTF8.
// Transactions are read committed.
class Connection {
public:
    explicit Connection(std::string name = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& name() const;
    void setName(std::string name);

    // name=value semantics: names match without regard to case; an empty value removes.
    void setParam(const std::string& name, const std::string& value);
    std::string param(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& params() const;

    void connect();     // throws fb::Error
    void disconnect();  // never throws; rolls back an open explicit transaction
    bool connected() const;
    int dialect() const;
    // The SQL dialect the database was created in, read once when the connection is made:
    // the one its own scripts and names are written for. 0 while not connected.
    int databaseDialect() const;

    // The explicit transaction; statements run inside it while it is open, otherwise each
    // statement runs in a transaction of its own that commits when the statement succeeds.
    bool inTransaction() const;
    void startTransaction();  // throws fb::Error when one is open already
    void commit();
    void rollback();

    // Runs SQL without parameter markers (scripts, DDL) in `dialect` (0: the connection's);
    // returns the rows affected (0 when Uncounted), or the rows fetched for a select.
    std::uint64_t executeDirect(const std::string& sql, int dialect = 0,
                                Query::Changes changes = Query::Changes::Counted);
    // As executeDirect, in a transaction of its own that commits when the statement succeeds,
    // even while the explicit transaction is open; that one stays open, its work unchanged.
    std::uint64_t executeApart(const std::string& sql, int dialect = 0,
                               Query::Changes changes = Query::Changes::Counted);

    // Lets go of every prepared statement no rows are being read from; each prepares again on
    // its next use. A prepared statement keeps the objects it names in use, so DDL on them
    // fails at the commit ("object ... is in use") until the statements are released.
    void releaseIdleStatements() noexcept;

    detail::ConnectionImpl& impl() { return *m_impl; }

private:
    std::unique_ptr<detail::ConnectionImpl> m_impl;
};

// Whether the engine waits for each page write to reach the disk. Off is for throw-away
// files (test fixtures): a crash may lose them, and they are written many times faster.
enum class ForcedWrites { On, Off };

// Creates a database file (or "host:path") with the given owner and UTF8 as its default
// character set; the file must not exist.
void createDatabase(const std::string& database, const std::string& user,
                    const std::string& password, int dialect = 3,
                    ForcedWrites forcedWrites = ForcedWrites::On);
// Drops a database that no one else has open.
void dropDatabase(const std::string& database, const std::string& user,
                  const std::string& password);

}  // namespace fb
