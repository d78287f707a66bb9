// Compiled programs: construction, the one sweep, and releasing a compile.
#include "interpreter/user_fun.h"

#include <algorithm>
#include <iterator>

// The version is stamped before any chain exists, so a new program starts with a version that no
// other program has held.
Tuser_fun::Tuser_fun(std::string text, Tfun_rec* entry, Tvar_rec* params)
    : registry_entry(entry), parameters(params) {
    MarkChainsChanged(this);
    setSource(std::move(text));
}

void MarkChainsChanged(Tuser_fun* program) {
    // One counter is shared by every program and starts from zero with a pre-increment, so the
    // first version handed out is 1 and no version is handed out twice.
    static std::uint64_t lastVersion = 0;
    program->chains_version = ++lastVersion;
}

Tuser_fun::~Tuser_fun() { FreeUserFunParts(this); }

void Tuser_fun::setSource(std::string text) {
    source = std::move(text);
    // Clearing first makes a second call replace the lines instead of adding to them.
    source_lines.clear();
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            source_lines.push_back(source.substr(start));
            break;
        }
        source_lines.push_back(source.substr(start, end - start));
        // A CR directly followed by LF is stepped over as one break, and a lone CR or LF as one.
        // For example, "a\r\nb\n" gives "a" and "b": after the final LF, start equals the size and
        // the loop ends, so no empty line is added.
        start = end + ((source[end] == '\r' && end + 1 < source.size() && source[end + 1] == '\n')
                           ? 2
                           : 1);
    }
}

std::unique_ptr<Tuser_fun> CreateUserFun(std::string source, Tfun_rec* entry, Tvar_rec* params) {
    return std::make_unique<Tuser_fun>(std::move(source), entry, params);
}

void FreeOwnedRecords(Tuser_fun* program) {
    program->nodes.sweep();
    program->var_records.sweep();
    program->values.sweep();
    program->command_objects.sweep();
    program->call_objects.sweep();
    program->select_objects.sweep();
    program->argument_entries.sweep();
    program->branches.sweep();
    program->loops.sweep();
    program->token_records.sweep();
    program->literal_range_records.sweep();
    program->operator_match_records.sweep();
    program->sign_digit_records.sweep();
}

// Every head pointer and held system variable is nulled and the indexes are emptied before the
// sweep, so nothing in the program still points into a swept record.
void ReleaseCompiled(Tuser_fun* program) {
    program->literal_ranges = nullptr;
    program->operator_matches = nullptr;
    program->sign_digit_matches = nullptr;
    program->tokens = nullptr;
    program->variables = nullptr;
    std::fill(std::begin(program->system_variables), std::end(program->system_variables), nullptr);
    program->parameters = nullptr;
    // Bumping the version here makes statements that cached anything from the old chains treat it
    // as stale.
    MarkChainsChanged(program);
    program->first_node = nullptr;
    program->variable_index.clear();
    program->parameter_index.clear();
    program->label_index.clear();
    FreeOwnedRecords(program);
    program->nodes_with_datasets.clear();
    program->breakpoints.clear();
}

// The source text itself survives; only its line split is dropped. The destructor calls this, so
// the owning lists are already swept when they are destroyed.
void FreeUserFunParts(Tuser_fun* program) {
    ReleaseCompiled(program);
    program->source_lines.clear();
}
