// Counts of the interpreter's live records, one per record kind, for the whole run.
#pragma once

#include <cstdint>
#include <string>

struct TLiveCounters {
    std::int32_t str = 0;      // literal ranges
    std::int32_t opr = 0;      // operator matches
    std::int32_t num = 0;      // sign-digit matches
    std::int32_t stt = 0;      // tokens
    std::int32_t var = 0;      // variables
    std::int32_t value = 0;    // expression records
    std::int32_t dat = 0;      // free-standing values
    std::int32_t mdl = 0;      // statement nodes
    std::int32_t if_ = 0;      // branches
    std::int32_t while_ = 0;   // loops
    std::int32_t cmd = 0;      // command objects
    std::int32_t sql = 0;      // select objects
    std::int32_t prc = 0;      // call objects
    std::int32_t sql_var = 0;  // argument entries
    std::int32_t fun = 0;      // registry entries
    std::int32_t mng = 0;      // activation snapshots
};

extern TLiveCounters LiveCounters;

// One line "label" + count + CR LF for every counter that is not zero, in the report order;
// empty when every record was freed. The workbench shows it at program end.
std::string LiveRecordsReport();
