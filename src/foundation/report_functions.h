// The report function library: eleven functions that reports may call, registered with the
// report engine's function table for the whole run. No report engine runs here, so the
// table below stands in for the engine's own: registering, finding and calling are what a
// report engine would use.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fb {
class Connection;
}

// The category the descriptions are registered under.
inline constexpr std::string_view kReportFunctionCategory = "自定义函数";

struct ReportFunctionInfo {
    std::string name;
    std::string description;
    bool operator==(const ReportFunctionInfo&) const = default;
};

// What the report that calls a function lends it.
struct ReportCall {
    // Evaluates an argument written as an expression ("[...]" or "(...)"); unset: the text.
    std::function<std::string(const std::string&)> evaluate;
    // Shows an error to the user (the engine's error box); unset: the error is dropped.
    std::function<void(const std::string&)> showError;
    // The master database of get_sql_value; unset: the data module's.
    fb::Connection* master = nullptr;
};

class TRMDataAddinFunction {
public:
    TRMDataAddinFunction();

    // In registration order; the index of a name is what Evaluate takes.
    const std::vector<ReportFunctionInfo>& functions() const { return m_functions; }
    int indexOf(std::string_view name) const;  // -1 when absent; names ignore A-Z case

    // Up to four arguments (missing ones are empty). Nothing for get_check_logo, which
    // returns no value, and for an index out of range.
    std::optional<std::string> Evaluate(int index, std::array<std::string, 4> arguments,
                                        const ReportCall& call) const;

private:
    std::vector<ReportFunctionInfo> m_functions;
};

// At start-up: creates the library and registers it; a second call changes nothing.
void RegisterReportFunctions();
// At the end: unregisters the library and frees it.
void UnregisterReportFunctions();
// The registered library, or null outside the registration.
const TRMDataAddinFunction* RegisteredReportFunctions();
// How the engine calls a function by name: nothing when no registered library has it.
std::optional<std::string> CallReportFunction(std::string_view name,
                                              std::array<std::string, 4> arguments,
                                              const ReportCall& call);
