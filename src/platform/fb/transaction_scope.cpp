// Rolling back the work of a scope that did not reach its commit.
#include "platform/fb/transaction_scope.h"

#include "platform/fb/connection.h"

namespace fb {

void TransactionScope::rollback() noexcept {
    try {
        if (m_connection.inTransaction()) m_connection.rollback();
    } catch (...) {
        // Swallowed: the work's own error, if any, is the one to report.
    }
}

}  // namespace fb
