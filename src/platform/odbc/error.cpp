// The exception of the ODBC layer.
#include "platform/odbc/error.h"

namespace odbc {
namespace {

std::string joinMessages(const std::vector<Diagnostic>& diagnostics) {
    // A call can fail without leaving a record (no environment, invalid handle).
    if (diagnostics.empty()) return "ODBC call failed";
    std::string text;
    for (const Diagnostic& d : diagnostics) {
        if (!text.empty()) text += '\n';
        text += d.message;
    }
    return text;
}

}  // namespace

Error::Error(std::vector<Diagnostic> diagnostics)
    : UserError(joinMessages(diagnostics)), m_diagnostics(std::move(diagnostics)) {}

}  // namespace odbc
