// A compiled program: its source, tokens, statement tree, variables, debug state, and the
// thirteen lists that own every record it creates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/bind_index.h"
#include "interpreter/live_counters.h"
#include "interpreter/records.h"

struct Tfun_rec;

namespace ProgramKind {
inline constexpr std::uint8_t PlainText = 8;
inline constexpr std::uint8_t Function = 2;
inline constexpr std::uint8_t Procedure = 3;
}  // namespace ProgramKind

struct Tuser_fun {
    explicit Tuser_fun(std::string source, Tfun_rec* entry = nullptr, Tvar_rec* params = nullptr);
    ~Tuser_fun();
    Tuser_fun(const Tuser_fun&) = delete;
    Tuser_fun& operator=(const Tuser_fun&) = delete;

    // Sets the text and splits it into lines (CR LF, LF or CR; no empty line after a final
    // line break).
    void setSource(std::string text);

    Tfun_rec* registry_entry = nullptr;
    Tstatement_rec* tokens = nullptr;  // the head token
    Tnum_rec* sign_digit_matches = nullptr;
    Topr_rec* operator_matches = nullptr;
    Tstr_rec* literal_ranges = nullptr;
    std::string header_name;
    std::uint8_t create_flag = 0;  // 1 "create", 0 "alter"
    std::uint8_t debugging = 0;
    Tnode_rec* current_node = nullptr;
    std::uint8_t debug_mode = 0;  // 0 step, 1 trace into calls, 2 continue to a breakpoint
    std::uint8_t paused = 0;
    Tnode_rec* last_paused_node = nullptr;
    std::uint8_t continue_flag = 0;
    std::uint8_t return_flag = 0;
    std::uint8_t break_flag = 0;
    // A goto taken and not yet followed: the walks in between end, and RunFrom resumes there.
    Tnode_rec* goto_target = nullptr;
    std::int32_t walks_in_progress = 0;  // RunFrom calls on the stack
    std::string error_text;
    std::uint8_t program_kind = ProgramKind::PlainText;
    std::string source;
    std::vector<std::string> source_lines;  // for the lexer: a compile empties them once lexed
    Tvar_rec* parameters = nullptr;
    Tvar_rec* variables = nullptr;  // the system variables first
    // The system variables, held from their creation so that statements reach them without a
    // look-up by name; they stand for the chain's only while it starts with the first of them.
    Tvar_rec* system_variables[4] = {};
    // Changes whenever a variable chain's records may have changed (MarkChainsChanged): what a
    // statement holds of the chains is good only while it is the same.
    std::uint64_t chains_version = 0;
    std::vector<std::string> breakpoints;  // line numbers as decimal texts
    std::vector<Tnode_rec*> nodes_with_datasets;
    Tnode_rec* first_node = nullptr;
    // The binder's look-ups by name; emptied with the compiled records.
    VariableIndex variable_index;
    VariableIndex parameter_index;
    LabelIndex label_index;

    OwningList<Tnode_rec> nodes{this, LiveCounters.mdl};
    OwningList<Tvar_rec> var_records{this, LiveCounters.var};
    OwningList<Tvalue_rec> values{this, LiveCounters.value};
    OwningList<Tcmd_rec> command_objects{this, LiveCounters.cmd};
    OwningList<Tprc_rec> call_objects{this, LiveCounters.prc};
    OwningList<Tsql_rec> select_objects{this, LiveCounters.sql};
    OwningList<Tsql_var> argument_entries{this, LiveCounters.sql_var};
    OwningList<Tbranch_rec> branches{this, LiveCounters.if_};
    OwningList<Tloop_rec> loops{this, LiveCounters.while_};
    OwningList<Tstatement_rec> token_records{this, LiveCounters.stt};
    OwningList<Tstr_rec> literal_range_records{this, LiveCounters.str};
    OwningList<Topr_rec> operator_match_records{this, LiveCounters.opr};
    OwningList<Tnum_rec> sign_digit_records{this, LiveCounters.num};
};

std::unique_ptr<Tuser_fun> CreateUserFun(std::string source, Tfun_rec* entry, Tvar_rec* params);

// Frees every record still registered, list by list, each from its last entry to its first.
void FreeOwnedRecords(Tuser_fun* program);

// Before every compile and before the program is freed: empties the chains' heads, sweeps
// every record, and clears the breakpoints and the nodes with datasets.
void ReleaseCompiled(Tuser_fun* program);

void FreeUserFunParts(Tuser_fun* program);

// A new version, never given to any program before, so records held from a freed chain can
// never pass for current ones.
void MarkChainsChanged(Tuser_fun* program);
