// Diagnostic records of ODBC calls and the exception that carries them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/user_error.h"

namespace odbc {

// One record of SQLGetDiagRec, kept as the driver reported it.
struct Diagnostic {
    int nativeError = 0;  // the driver's own code, e.g. SQLite's result code
    std::string sqlState;
    std::string message;

    bool operator==(const Diagnostic&) const = default;
};

// what() is the diagnostics' messages, one per line, in the driver's order.
class Error : public UserError {
public:
    explicit Error(std::vector<Diagnostic> diagnostics);

    const std::vector<Diagnostic>& diagnostics() const { return m_diagnostics; }

private:
    std::vector<Diagnostic> m_diagnostics;
};

}  // namespace odbc
