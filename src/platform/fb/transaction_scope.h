// A piece of work in a connection's explicit transaction that leaves nothing behind unless it
// commits.
#pragma once

namespace fb {

class Connection;

// Whatever explicit transaction the connection still has open when the scope ends, however it
// ends, is rolled back. The scope does not start one: the caller decides how a transaction
// that is already open is answered. A failing rollback is swallowed, because the error that
// ended the work is the one the user needs to read.
class TransactionScope {
public:
    explicit TransactionScope(Connection& connection) : m_connection(connection) {}
    ~TransactionScope() { rollback(); }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    // Rolls back now, e.g. before a caller reports the failure.
    void rollback() noexcept;

private:
    Connection& m_connection;
};

}  // namespace fb
