// Layer-internal: owner of one ODBC handle and reading of its diagnostics.
// Only files of src/platform/odbc include this; the public headers stay free of <sql.h>.
#pragma once

#include <locale.h>
#include <sql.h>

#include <vector>

#include "platform/odbc/error.h"

namespace odbc {

// The "C" locale for this thread while the driver manager and driver work in our process:
// under the Turkish locale the GUI sets, unixODBC's case-blind keyword match no longer sees
// "Driver" as "DRIVER" and no connection opens.
class ClassicLocale {
public:
    ClassicLocale();
    ~ClassicLocale() { uselocale(m_previous); }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    locale_t m_previous;
};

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
