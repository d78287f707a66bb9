// Preparing the SQL statements of a program on their databases while it is compiled, and
// finding the statements that must wait for the program's own DDL.
#include "interpreter/sql_prepare.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>
#include <vector>

#include "interpreter/error.h"
#include "interpreter/parser.h"
#include "interpreter/qualified_name.h"
#include "interpreter/runtime_error.h"
#include "interpreter/sql_statements.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "platform/rtl/ascii_case.h"

namespace {

using NameSet = std::set<std::string, std::less<>>;

constexpr std::array<std::string_view, 4> kDdlVerbs = {"create", "recreate", "alter", "drop"};
constexpr std::array<std::string_view, 11> kObjectKinds = {
    "table",    "view",   "procedure", "trigger",  "index",  "generator",
    "sequence", "domain", "exception", "function", "package"};
// How far after its verb the object kind may come: "create or alter procedure", "create unique
// descending index", "create global temporary table".
constexpr std::size_t kFarthestKind = 3;

bool isWordIn(std::string_view word, const auto& words) {
    for (std::string_view candidate : words)
        if (word == candidate) return true;
    return false;
}

// "[dbo].[#Work]" -> "work": the name as the statement's SQL text spells it.
std::string bareName(const std::string& word) {
    std::string name = SplitQualifiedName(word).object;
    std::erase(name, '#');
    return name;
}

// A "#" table is dropped by the database's own program, which keeps the shared table.
bool dropsTheObject(std::string_view verb, std::string_view nameWord) {
    return (verb == "drop" || verb == "recreate") && nameWord.find('#') == std::string_view::npos;
}

// A program's DDL follows from its text alone: gathered once per text instead of once per
// statement.
const ProgramDdlObjects& ddlObjectsOf(const Tuser_fun* program) {
    static std::string gatheredText;
    static ProgramDdlObjects objects;
    static bool gathered = false;
    if (!gathered || gatheredText != program->source) {
        objects = DdlObjectsOfText(program->source);
        gatheredText = program->source;
        gathered = true;
    }
    return objects;
}

// Letters, digits, "_", "$" and any byte of a non-ASCII character.
bool isNameByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '_' || byte == '$' || byte >= 0x80;
}

// A qualified, bracketed or "#" name is one word.
bool isWordByte(char c) { return isNameByte(c) || c == '#' || c == '.' || c == '[' || c == ']'; }

// The words of the text in lower case, in order.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!isWordByte(text[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() && isWordByte(text[at])) ++at;
        words.push_back(rtl::lowerAscii(std::string(text.substr(start, at - start))));
    }
    return words;
}

bool namesAnyOf(std::string_view sql, const NameSet& names) {
    if (names.empty()) return false;
    std::size_t at = 0;
    while (at < sql.size()) {
        if (!isNameByte(sql[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < sql.size() && isNameByte(sql[at])) ++at;
        if (names.contains(sql.substr(start, at - start))) return true;
    }
    return false;
}

bool waitsForItsDatabase(const fb::Query* query) {
    return !query || query->sql().empty() || !query->connection() ||
           !query->connection()->connected();
}

[[noreturn]] void failPrepare(Tuser_fun* program, const Tnode_rec* node, const fb::Query& query,
                              const std::string& message) {
    const std::string place = TokenPosText(node->first_token) + ":";
    WriteMessage(program, place);
    WriteMessage(program, message);
    WriteMessage(program, query.sql());
    RaiseRuntimeError(program->registry_entry, node, place + message);
}

void prepareQuery(Tuser_fun* program, const Tnode_rec* node, fb::Query* query,
                  std::uint8_t& releasedAfterRun) {
    if (waitsForItsDatabase(query) || query->prepared()) return;
    const ProgramDdlObjects& ddl = ddlObjectsOf(program);
    if (namesAnyOf(query->sql(), ddl.named)) {
        releasedAfterRun = namesAnyOf(query->sql(), ddl.dropped) ? 1 : 0;
        return;
    }
    try {
        query->prepare();
    } catch (const UserError& e) {
        failPrepare(program, node, *query, e.what());
    }
}

}  // namespace

void PrepareNodeQueries(Tuser_fun* program, Tnode_rec* node) {
    if (!program || !node || !node->first_token) return;
    if (node->kind == NodeKind::Select && node->select_object) {
        Tsql_rec& select = *node->select_object;
        if (!select.temporary_flag)
            prepareQuery(program, node, select.sql_dataset.get(), select.released_after_run);
    } else if (node->kind == NodeKind::Command && node->command_object) {
        // The create and drop of a "#" table carry the flag too: they call stored programs.
        Tcmd_rec& command = *node->command_object;
        if (command.temporary_flag) return;
        prepareQuery(program, node, command.command.get(), command.released_after_run);
        if (Tsql_rec* probe = command.target_probe)
            prepareQuery(program, node, probe->sql_dataset.get(), probe->released_after_run);
    }
}

// The text is read as words, not tokens, so that DDL inside the texts of exec counts too; a
// word that only looks like DDL (in a comment) at worst leaves a statement to its first run.
ProgramDdlObjects DdlObjectsOfText(std::string_view text) {
    ProgramDdlObjects objects;
    const std::vector<std::string> words = wordsOf(text);
    for (std::size_t verb = 0; verb < words.size(); ++verb) {
        if (!isWordIn(words[verb], kDdlVerbs)) continue;
        const std::size_t last = std::min(words.size() - 1, verb + kFarthestKind + 1);
        for (std::size_t kind = verb + 1; kind < last; ++kind) {
            if (!isWordIn(words[kind], kObjectKinds)) continue;
            const std::string& word = words[kind + 1];
            std::string name = bareName(word);
            if (name.empty()) break;
            if (dropsTheObject(words[verb], word)) objects.dropped.insert(name);
            objects.named.insert(std::move(name));
            break;
        }
    }
    return objects;
}

// Runs before every command a program executes: it reads the first word in place, and only
// as far as its first letter when no verb begins with that.
bool IsDdlStatement(std::string_view sql) {
    std::size_t at = 0;
    while (at < sql.size() && !isNameByte(sql[at])) ++at;
    if (at == sql.size()) return false;
    const char initial = rtl::asciiLower(sql[at]);
    if (std::none_of(kDdlVerbs.begin(), kDdlVerbs.end(),
                     [initial](std::string_view verb) { return verb.front() == initial; }))
        return false;
    std::size_t end = at;
    while (end < sql.size() && isNameByte(sql[end])) ++end;
    const std::string_view first = sql.substr(at, end - at);
    return std::any_of(kDdlVerbs.begin(), kDdlVerbs.end(),
                       [first](std::string_view verb) { return rtl::sameAsciiNoCase(first, verb); });
}
