// Live record counters and their end-of-run report.
#include "interpreter/live_counters.h"

TLiveCounters LiveCounters;

std::string LiveRecordsReport() {
    const std::pair<const char*, std::int32_t> counters[] = {
        {"str:", LiveCounters.str},     {"opr:", LiveCounters.opr},
        {"num:", LiveCounters.num},     {"stt:", LiveCounters.stt},
        {"var:", LiveCounters.var},     {"value:", LiveCounters.value},
        {"dat:", LiveCounters.dat},     {"mdl:", LiveCounters.mdl},
        {"if:", LiveCounters.if_},      {"while:", LiveCounters.while_},
        {"cmd:", LiveCounters.cmd},     {"sql:", LiveCounters.sql},
        {"prc:", LiveCounters.prc},     {"sql_var:", LiveCounters.sql_var},
        {"fun:", LiveCounters.fun},     {"mng:", LiveCounters.mng},
    };
    std::string report;
    for (const auto& [label, count] : counters)
        if (count != 0) report += label + std::to_string(count) + "\r\n";
    return report;
}
