// The registry of compiled programs, p_object lookups, and the connection globals.
#include "interpreter/registry.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

#include "interpreter/builtins.h"
#include "interpreter/debugger.h"
#include "interpreter/error.h"
#include "interpreter/exec_templates.h"
#include "interpreter/executor.h"
#include "interpreter/live_counters.h"
#include "interpreter/qualified_name.h"
#include "interpreter/run_state.h"
#include "interpreter/runtime_error.h"
#include "interpreter/user_fun.h"
#include "platform/fb/query.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/text_trim.h"

// Owns every listed entry; other code keeps raw pointers to them, so an entry leaves the list only
// through FreeFunRec or FreeAllFunRecs, which clear those pointers with forgetEntry. A pointer
// stays valid while its entry is listed, because growing the vector moves only the unique_ptrs.
std::vector<std::unique_ptr<Tfun_rec>> FunRecList;
fb::Connection* CurrentConnection = nullptr;

namespace {

// The name is compared with lower(obj_name), so the parameter must already be lower-cased; both
// callers pass the output of ReducedProgramName.
constexpr const char* kSourceQuery =
    "SELECT data,flag FROM p_object WHERE  lower(obj_name)= :obj_name";
constexpr const char* kFlagQuery = "SELECT flag FROM p_object WHERE  lower(obj_name)= :obj_name";

// Calls of these never reach p_object: the run-time handles them itself.
constexpr std::array<std::string_view, 6> kBuiltinProgramNames = {
    "print", "sp_executesql", "array_create", "array_add", "array_index", "array_free"};

// Every byte up to the space counts as blank, including tab, CR and LF; the unsigned cast keeps
// bytes above 127 from counting as blank.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// An all-blank flag reads as "0", so a found row never yields an empty flag; IsKnownProgram relies
// on an empty result meaning that no row was found.
std::string storedFlag(const fb::Value& value) {
    std::string flag(rtl::trimBlanks(value.toText()));
    return flag.empty() ? "0" : flag;
}

// One row per p_object entry whose lower-cased name is the object name.
fb::ResultSet lookupObject(fb::Connection* connection, const char* sql,
                           const std::string& objectName) {
    fb::Query query(connection, sql);
    query.params().byName("obj_name").setValue(fb::Value::text(objectName));
    return query.open();
}

// ---- reading the header words of a source that has not been compiled ----

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Skips blanks, line breaks and comments ("--" and "//" to the line end, "/*" to "*/").
std::size_t skipBlanksAndComments(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        std::string_view rest = text.substr(at);
        if (isBlank(text[at])) {
            ++at;
        } else if (rest.starts_with("--") || rest.starts_with("//")) {
            std::size_t end = text.find_first_of("\r\n", at);
            at = end == std::string_view::npos ? text.size() : end;
        } else if (rest.starts_with("/*")) {
            std::size_t end = text.find("*/", at + 2);
            at = end == std::string_view::npos ? text.size() : end + 2;
        } else {
            break;
        }
    }
    return at;
}

// Yields an empty word when the first character after the blanks is not a word character, and at
// then stays there; for "  CREATE function" the first call gives "create" and leaves at on the
// blank before "function".
std::string nextWord(std::string_view text, std::size_t& at) {
    at = skipBlanksAndComments(text, at);
    std::size_t start = at;
    while (at < text.size() && isWordChar(text[at])) ++at;
    return rtl::lowerAscii(std::string(text.substr(start, at - start)));
}

// A text that opens with "create function" or "alter function".
bool declaresFunction(std::string_view source) {
    std::size_t at = 0;
    const std::string verb = nextWord(source, at);
    if (verb != "create" && verb != "alter") return false;
    return nextWord(source, at) == "function";
}

// A program entering itself while it is being compiled is not compiled yet: its kind is
// still unknown, so the header words of its source decide.
bool isFunctionEntry(const Tfun_rec& entry) {
    const Tuser_fun* program = entry.program.get();
    if (!program) return false;
    // Once an entry is compiled, only a Function kind counts; the header check applies only to a
    // PlainText program that is not compiled yet.
    if (program->program_kind == ProgramKind::Function) return true;
    return !entry.compiled && program->program_kind == ProgramKind::PlainText &&
           declaresFunction(program->source);
}

bool isRunning(const Tfun_rec& entry) {
    // Either a positive call depth or the program being reported active is enough to count as
    // running.
    return entry.depth > 0 || (entry.program && IsProgramActive(entry.program.get()));
}

// No pointer of the registry may outlive the entry it names.
void forgetEntry(const Tfun_rec* entry) {
    // Clears the current entry, the entries saved by enclosing run scopes, and every caller link
    // that names this entry, so no later restore or walk reaches freed memory.
    if (CurrentFunRec == entry) CurrentFunRec = nullptr;
    RunStateScope::forgetEntry(entry);
    for (const auto& other : FunRecList)
        if (other->caller == entry) other->caller = nullptr;
}

// The snapshots go first: they hold variable chains of the program.
void releaseEntry(Tfun_rec& entry) {
    // The snapshots are cleared while the program still exists, because they hold the program's
    // variable chains.
    ClearSnapshots(&entry);
    if (entry.program) FreeUserFunParts(entry.program.get());
    entry.program.reset();
}

std::unique_ptr<Tfun_rec> newEntry(const std::string& name, fb::Connection* connection,
                                   const std::string& source, const std::string& flagText,
                                   Tfun_rec* caller) {
    auto entry = std::make_unique<Tfun_rec>();
    entry->connection = connection;
    entry->name = ReducedProgramName(name);
    entry->caller = caller;
    entry->flag_text = flagText;
    try {
        // If compiling raises a UserError, the half-built entry is destroyed before the error is
        // raised again. With no entry given, the message takes the name of CurrentFunRec, and its
        // place comes from the inner error.
        entry->program = CreateUserFun(source, entry.get(), nullptr);
    } catch (const UserError& e) {
        entry.reset();
        RaiseRuntimeError(nullptr, nullptr, e.what(), e);
    }
    return entry;
}

}  // namespace

// ---- entries ----

std::string ReducedProgramName(const std::string& name) {
    return rtl::lowerAscii(std::string(rtl::trimBlanks(SplitQualifiedName(name).object)));
}

Tfun_rec* CreateFunRec(const std::string& name, fb::Connection* connection,
                       const std::string& source, const std::string& flagText, Tfun_rec* caller) {
    // When newEntry raises, nothing is pushed and the list stays as it was.
    FunRecList.push_back(newEntry(name, connection, source, flagText, caller));
    return FunRecList.back().get();
}

std::unique_ptr<Tfun_rec> CreatePrivateFunRec(const std::string& source) {
    // The empty name keeps FindFunRec from finding the entry and keeps FlagStaleFunRecs from
    // marking it.
    return newEntry("", nullptr, source, "", nullptr);
}

// Nothing escapes: a failure while releasing is swallowed, and the unique_ptr destroys the entry
// when the function returns.
void FreePrivateFunRec(std::unique_ptr<Tfun_rec> entry) noexcept {
    if (!entry) return;
    forgetEntry(entry.get());
    try {
        releaseEntry(*entry);
    } catch (...) {
        // What is left of the program goes with the entry all the same.
    }
}

// A linear search that matches the connection by pointer and the reduced name; the same name under
// two connections gives two separate entries.
Tfun_rec* FindFunRec(const fb::Connection* connection, const std::string& name) {
    const std::string reduced = ReducedProgramName(name);
    // An unnamed entry is a temporary text: no name finds it.
    if (reduced.empty()) return nullptr;
    for (const auto& entry : FunRecList)
        if (entry->connection == connection && entry->name == reduced) return entry.get();
    return nullptr;
}

void FlagStaleFunRecs(const Tfun_rec* skip) {
    // Only marks entries; each entry is checked against p_object later, on demand, by
    // CheckFlagChanged.
    for (const auto& entry : FunRecList)
        if (entry.get() != skip && !entry->name.empty()) entry->stale = 1;
}

bool CheckFlagChanged(Tfun_rec* entry) {
    // The mark is cleared before the query. A missing row yields "", which counts as a change
    // unless the stored flag is also empty. For example, stored "3" and a row now holding "4"
    // returns true and stores "4".
    entry->stale = 0;
    std::string flag = QueryRoutineFlag(entry->connection, entry->name);
    if (flag == entry->flag_text) return false;
    entry->flag_text = std::move(flag);
    return true;
}

void ReloadFunRec(Tfun_rec* entry) {
    std::string source, flag;
    // With raise false, a failed load keeps the old text. compiled is reset either way, so the
    // next use compiles again.
    if (LoadRoutineSource(entry->connection, entry->name, source, flag, false))
        SetSourceText(entry->program.get(), source);
    entry->compiled = 0;
}

void FreeFunRec(Tfun_rec* entry) {
    auto it = std::find_if(FunRecList.begin(), FunRecList.end(),
                           [&](const auto& listed) { return listed.get() == entry; });
    // An entry that is not listed, such as a private one, is ignored.
    if (it == FunRecList.end()) return;
    // A run still points into the program: it is freed only after the run returns.
    if (isRunning(*entry)) RaiseRuntimeError(entry, nullptr, "程序正在运行,不能释放!");
    // The entry is taken off the list before its pointers are forgotten and its parts released.
    // Ownership moves to owned, so the entry is still alive when a release failure is reported
    // against it.
    std::unique_ptr<Tfun_rec> owned = std::move(*it);
    FunRecList.erase(it);
    forgetEntry(entry);
    try {
        releaseEntry(*owned);
    } catch (const UserError&) {
        RaiseRuntimeError(owned.get(), nullptr, "释放对象失败!");
    }
}

// Frees from the back, so later entries go before earlier ones. It returns "fun_rec:2" when
// LiveCounters.fun is 2 after the loop, and an empty text when it is 0.
std::string FreeAllFunRecs() {
    FreeExecTemplates();
    while (!FunRecList.empty()) {
        std::unique_ptr<Tfun_rec> owned = std::move(FunRecList.back());
        FunRecList.pop_back();
        forgetEntry(owned.get());
        try {
            releaseEntry(*owned);
        } catch (const UserError&) {
            // The program is ending: the remaining entries go all the same.
        }
    }
    FunRecList.shrink_to_fit();
    if (LiveCounters.fun == 0) return {};
    return "fun_rec:" + std::to_string(LiveCounters.fun);
}

// ---- p_object ----

std::string QueryRoutineFlag(fb::Connection* connection, const std::string& name) {
    const std::string object = ReducedProgramName(name);
    // An empty name, a missing connection, or zero or several matching rows all give "".
    if (object.empty() || !connection) return {};
    const fb::ResultSet rows = lookupObject(connection, kFlagQuery, object);
    if (rows.rows.size() != 1) return {};
    return storedFlag(rows.rows[0].at(0));
}

bool LoadRoutineSource(fb::Connection* connection, const std::string& name, std::string& source,
                       std::string& flag, bool raise) {
    // The key is the whole trimmed and lower-cased name. A built-in name returns true without
    // touching source or flag.
    const std::string key = rtl::lowerAscii(std::string(rtl::trimBlanks(name)));
    if (std::find(kBuiltinProgramNames.begin(), kBuiltinProgramNames.end(), key) !=
        kBuiltinProgramNames.end())
        return true;
    // source is set to key first, so "nothing found" can be told apart by source still equalling
    // key. A found row whose data is empty or equals the key also counts as missing, and flag is
    // then left as it was.
    source = key;
    const std::string object = ReducedProgramName(key);
    if (connection && !object.empty()) {
        const fb::ResultSet rows = lookupObject(connection, kSourceQuery, object);
        if (rows.rows.size() == 1) {
            source = rows.rows[0].at(0).toText();
            flag = storedFlag(rows.rows[0].at(1));
        }
    }
    if (!source.empty() && source != key) return true;
    if (raise) throw InterpreterError("对象不存在:" + key);
    return false;
}

bool IsKnownProgram(const std::string& name, fb::Connection* connection) {
    if (name.empty()) return false;
    // A name counts as known when it is already registered or when p_object holds exactly one row
    // for it.
    return FindFunRec(connection, name) || !QueryRoutineFlag(connection, name).empty();
}

int ClassifyRoutineName(const fb::Connection* connection, const std::string& name) {
    const Tfun_rec* entry = FindFunRec(connection, name);
    if (!entry) return 0;
    // An entry that is not registered gives 0 before its kind is looked at.
    return isFunctionEntry(*entry) ? 1 : 2;
}

int ClassifyCallee(const fb::Connection* connection, const std::string& name) {
    // Built-ins are checked first, so a stored program with a built-in's name is classified as the
    // built-in.
    if (const BuiltinEntry* builtin = FindBuiltin(name))
        return builtin->kind == BuiltinKind::Function ? 1 : 2;
    return ClassifyRoutineName(connection, name);
}

int RegistryCallees::ClassifyCallee(const std::string& name) const {
    return ::ClassifyCallee(m_connection, name);
}

bool RegistryCallees::IsKnownProgram(const std::string& name) const {
    return ::IsKnownProgram(name, m_connection);
}
