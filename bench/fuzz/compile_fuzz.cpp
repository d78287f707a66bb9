// Fuzz target: any program text must lex, parse and bind (with the SQL of its statements
// rewritten), or fail with an InterpreterError that names its place; never crash, hang or
// leave a record behind. Each input is compiled
// as a program text, an SQL text and a dynamic text, because the lexer treats ":name" and a
// leading program name differently in each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interpreter/binder.h"
#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/lexer.h"
#include "interpreter/live_counters.h"
#include "interpreter/parser.h"
#include "interpreter/sql_rewriter.h"

namespace {

// A few names of each sort the registry knows, so that calls and procedure calls occur.
class FuzzCallees final : public CalleeDirectory {
public:
    int ClassifyCallee(const std::string& name) const override {
        if (name == "len" || name == "char" || name == "cast" || name == "dateadd" ||
            name == "getdate" || name == "substring" || name == "day")
            return 1;
        if (name == "raiserror" || name == "p_demo" || name == "messagebox") return 2;
        return 0;
    }
    bool IsKnownProgram(const std::string& name) const override {
        return name == "p_demo" || name == "f_calc";
    }
};

// The binder's SQL step as a compile runs it: the rewriting sends nothing to the database.
class RewritingPreparer final : public SqlPreparer {
public:
    void PrepareNodeSql(Tuser_fun* program, Tnode_rec* node) override {
        ::PrepareNodeSql(program, node);
    }
};

bool isDigitAt(const std::string& text, std::size_t index) {
    return index < text.size() && text[index] >= '0' && text[index] <= '9';
}

// "第3行", "行:3" and "3行,类型" all name a line: a number directly before or after "行".
bool carriesPlace(const std::string& message) {
    static const std::string kLine = "行";
    for (std::size_t at = message.find(kLine); at != std::string::npos;
         at = message.find(kLine, at + 1)) {
        if (at > 0 && isDigitAt(message, at - 1)) return true;
        std::size_t after = at + kLine.size();
        if (after < message.size() && message[after] == ':') ++after;
        if (isDigitAt(message, after)) return true;
    }
    return false;
}

// The messages whose fixed wording has no place: an unclosed "(" and a comment start outside
// every comment (plain), and a top-level statement that consumed nothing (raised for the
// entry "fuzz" without a node).
bool isPlacelessMessage(const std::string& message) {
    return message == "括号不对称!" || message == "注释错误!" ||
           message == "fuzz \r\n分析错误,分析遗漏导致循环!";
}

// VELMORA_FUZZ_VERBOSE=1 prints each outcome: for checking seeds and crash inputs by hand.
bool verbose() {
    static const bool on = std::getenv("VELMORA_FUZZ_VERBOSE") != nullptr;
    return on;
}

bool sameCounts(const TLiveCounters& a, const TLiveCounters& b) {
    return std::memcmp(&a, &b, sizeof(TLiveCounters)) == 0;
}

// Lexes, parses, checks and binds the program; true when it compiled. A failure must be an
// InterpreterError that names its place.
bool compileOnce(Tuser_fun* program, std::uint8_t textKind) {
    static const FuzzCallees callees;
    static RewritingPreparer sql;
    try {
        LexProgram(program, LexContext{&callees, textKind});
        ParseProgram(program);
        ValidateNodes(program);
        BindNodes(program, program->first_node, BindContext{&callees, &sql});
        if (verbose()) std::fprintf(stderr, "kind %d: compiled\n", textKind);
        return true;
    } catch (const InterpreterError& e) {
        if (verbose()) std::fprintf(stderr, "kind %d: %s\n", textKind, e.what());
        if (!carriesPlace(e.what()) && !isPlacelessMessage(e.what())) {
            std::fprintf(stderr, "error without a place: %s\n", e.what());
            std::abort();
        }
        return false;
    }
}

void compileAs(const std::string& text, std::uint8_t textKind) {
    Tfun_rec entry;
    entry.name = "fuzz";
    entry.text_kind = textKind;
    entry.program = CreateUserFun(text, &entry, nullptr);
    Tuser_fun* program = entry.program.get();
    const bool compiled = compileOnce(program, textKind);
    ReleaseCompiled(program);
    // A program is compiled again after a failed compile, from the lines the first lexing
    // lower-cased; the sweep must leave nothing that changes the outcome.
    if (textKind == TextKind::Program && compileOnce(program, textKind) != compiled) {
        std::fprintf(stderr, "the second compile ended differently\n");
        std::abort();
    }
    ReleaseCompiled(program);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::uint8_t kind : {TextKind::Program, TextKind::Sql, TextKind::Dynamic}) {
        const TLiveCounters before = LiveCounters;
        compileAs(text, kind);
        // Every record a compile makes must be gone once the entry is.
        if (!sameCounts(LiveCounters, before)) {
            std::fprintf(stderr, "records left behind:\n%s\n", LiveRecordsReport().c_str());
            std::abort();
        }
    }
    return 0;
}
