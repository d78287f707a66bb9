// Ownership of ODBC handles and their diagnostic records.
#include "platform/odbc/handle.h"

#include <sqlext.h>

#include <cstring>
#include <utility>

namespace odbc {

// A failed allocation leaves m_handle null, so the destructor's reset frees nothing. The handle
// that failed does not exist and cannot be asked for diagnostics, so the parent is asked instead:
// a connection handle for a statement, an environment otherwise. With no parent (an environment),
// the Error carries no records and gets Error's generic message.
Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type) {
    SQLRETURN rc = SQLAllocHandle(type, parent, &m_handle);
    if (!SQL_SUCCEEDED(rc)) {
        m_handle = nullptr;
        // An environment has no parent to ask; a connection or statement reports on its parent.
        SQLSMALLINT parentType = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
        throw Error(parent == nullptr ? std::vector<Diagnostic>{}
                                      : readDiagnostics(parentType, parent));
    }
}

Handle::Handle(Handle&& other) noexcept
    : m_type(other.m_type), m_handle(std::exchange(other.m_handle, nullptr)) {}

// The type moves with the handle, so the later reset frees it with the matching SQLFreeHandle
// type.
Handle& Handle::operator=(Handle&& other) noexcept {
    if (this != &other) {
        reset();
        m_type = other.m_type;
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

// m_handle is nulled before the free, so a second reset, or the destructor after it, is a no-op.
void Handle::reset() noexcept {
    if (m_handle == nullptr) return;
    ClassicLocale locale;
    SQLFreeHandle(m_type, std::exchange(m_handle, nullptr));
}

std::vector<Diagnostic> readDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<Diagnostic> diagnostics;
    std::vector<SQLCHAR> text(SQL_MAX_MESSAGE_LENGTH);
    // Records are numbered from 1. The loop stops at the first number the driver does not return,
    // which past the last record is SQL_NO_DATA.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(type, handle, record, state, &native, text.data(),
                                     static_cast<SQLSMALLINT>(text.size()), &length);
        // A longer message is reported truncated with its full length: read it again.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            // The reported length excludes the NUL, so a message of n characters needs n + 1
            // bytes. The buffer is kept for the following records and only ever grows.
            text.resize(static_cast<size_t>(length) + 1);
            rc = SQLGetDiagRec(type, handle, record, state, &native, text.data(),
                               static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        const char* message = reinterpret_cast<const char*>(text.data());
        // strnlen keeps the copy within the buffer even if the driver wrote no NUL.
        diagnostics.push_back({static_cast<int>(native),
                               std::string(reinterpret_cast<const char*>(state)),
                               std::string(message, strnlen(message, text.size()))});
    }
    return diagnostics;
}

}  // namespace odbc
