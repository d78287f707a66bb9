// The inside of fb::Connection, shared by the statement classes of the access layer.
#pragma once

#include <set>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "platform/fb/handles.h"

namespace fb::detail {

// Statements prepared on a connection; they must let go of their handles before it detaches.
class StatementUser {
public:
    virtual void releasePrepared() noexcept = 0;
    // As releasePrepared, unless rows are being read from the statement at this moment.
    virtual void releaseIfIdle() noexcept = 0;
    virtual void connectionGone() noexcept = 0;

protected:
    ~StatementUser() = default;
};

struct ConnectionImpl {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
    Ref<Firebird::IAttachment> attachment;
    Ref<Firebird::ITransaction> explicitTransaction;
    int dialect = 2;
    int databaseDialect = 0;
    bool waitOnLocks = true;
    std::set<StatementUser*> users;

    Firebird::IAttachment* requireAttachment();
    Ref<Firebird::ITransaction> beginTransaction();
    static void commit(Ref<Firebird::ITransaction>& transaction);
    static void rollbackQuietly(Ref<Firebird::ITransaction>& transaction) noexcept;

    // Runs work inside the explicit transaction, or inside one of its own that commits
    // when the work succeeds and rolls back when it throws.
    template <typename Work>
    auto run(Work&& work) -> decltype(work(static_cast<Firebird::ITransaction*>(nullptr))) {
        requireAttachment();
        if (explicitTransaction) return work(explicitTransaction.get());
        Ref<Firebird::ITransaction> transaction = beginTransaction();
        try {
            if constexpr (std::is_void_v<decltype(work(transaction.get()))>) {
                work(transaction.get());
                commit(transaction);
            } else {
                auto result = work(transaction.get());
                commit(transaction);
                return result;
            }
        } catch (...) {
            rollbackQuietly(transaction);
            throw;
        }
    }
};

}  // namespace fb::detail
