// Layer-internal: owner of one ODBC handle and reading of its diagnostics.
// Only files of src/platform/odbc include this; the public headers stay free of <sql.h>.
#pragma once

#include <sql.h>

#include <vector>

#include "platform/classic_locale.h"
#include "platform/odbc/error.h"

namespace odbc {

class Handle {
public:
    Handle() = default;
    // Allocates a handle of the given type under parent; throws Error with the parent's
    // diagnostics on failure.
    Handle(SQLSMALLINT type, SQLHANDLE parent);
    ~Handle() { reset(); }

    Handle(Handle&& other) noexcept;
    Handle& operator=(Handle&& other) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return m_handle; }
    SQLSMALLINT type() const { return m_type; }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset() noexcept;

private:
    SQLSMALLINT m_type = 0;
    SQLHANDLE m_handle = nullptr;
};

// Every diagnostic record the last call on the handle left, in the driver's order.
std::vector<Diagnostic> readDiagnostics(SQLSMALLINT type, SQLHANDLE handle);

}  // namespace odbc
