// Hostile program texts: whatever the text, a compile either succeeds or fails with an
// InterpreterError that names the place, and every record of the program is freed with it.
// The inputs the compile fuzzer (bench/fuzz.sh) found crashing are kept here as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "interpreter/binder.h"
#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/lexer.h"
#include "interpreter/live_counters.h"
#include "interpreter/parser.h"
#include "interpreter/sql_rewriter.h"

namespace {

// A few names of each sort the registry knows, so that calls and procedure calls occur.
class Callees final : public CalleeDirectory {
public:
    int ClassifyCallee(const std::string& name) const override {
        if (name == "len" || name == "char" || name == "cast" || name == "dateadd" ||
            name == "getdate")
            return 1;
        return name == "p_demo" || name == "raiserror" ? 2 : 0;
    }
    bool IsKnownProgram(const std::string& name) const override { return name == "p_demo"; }
};

const Callees kCallees;

// The binder's SQL step as a compile runs it: the rewriting sends nothing to the database.
class RewritingPreparer final : public SqlPreparer {
public:
    void PrepareNodeSql(Tuser_fun* program, Tnode_rec* node) override {
        ::PrepareNodeSql(program, node);
    }
};

RewritingPreparer kSql;

struct Outcome {
    bool compiled = false;
    std::string message;  // the error text when the compile failed
};

std::string countersText() {
    const TLiveCounters& c = LiveCounters;
    std::string out;
    for (std::int32_t n : {c.str, c.opr, c.num, c.stt, c.var, c.value, c.dat, c.mdl, c.if_,
                           c.while_, c.cmd, c.sql, c.prc, c.sql_var, c.fun, c.mng})
        out += std::to_string(n) + " ";
    return out;
}

// Lexes, parses, checks and binds the text (rewriting its SQL) as the registry entry "bad"
// would, then frees the program. An exception other than InterpreterError fails the test: it
// would escape the workbench's error report.
Outcome compileText(const std::string& text, std::uint8_t textKind = TextKind::Program) {
    const std::string countersBefore = countersText();
    Outcome outcome;
    {
        Tfun_rec entry;
        entry.name = "bad";
        entry.text_kind = textKind;
        entry.program = CreateUserFun(text, &entry, nullptr);
        Tuser_fun* program = entry.program.get();
        try {
            LexProgram(program, LexContext{&kCallees, textKind});
            ParseProgram(program);
            ValidateNodes(program);
            BindNodes(program, program->first_node, BindContext{&kCallees, &kSql});
            outcome.compiled = true;
        } catch (const InterpreterError& e) {
            outcome.message = e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not an InterpreterError: " << e.what();
        }
    }
    EXPECT_EQ(countersText(), countersBefore) << "records outlived their program";
    return outcome;
}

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
// entry "bad" without a node).
bool isPlacelessMessage(const std::string& message) {
    return message == "括号不对称!" || message == "注释错误!" ||
           message == "bad \r\n分析错误,分析遗漏导致循环!";
}

// Compiles the text as each text kind; each compile must succeed or name its place.
void expectCompilesOrPlacesError(const std::string& text) {
    for (std::uint8_t kind : {TextKind::Program, TextKind::Sql, TextKind::Dynamic}) {
        const Outcome outcome = compileText(text, kind);
        if (outcome.compiled) continue;
        EXPECT_TRUE(carriesPlace(outcome.message) || isPlacelessMessage(outcome.message))
            << "text kind " << int(kind) << ": " << outcome.message;
    }
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// ---- texts with a known failure ----

struct FailureCase {
    const char* name;
    const char* text;
    const char* message;  // the exact error text
};

const FailureCase kFailureCases[] = {
    {"unterminated literal", "select 'abc", "字符引号不对称,行:1列:8"},
    {"literal open over lines", "print 1\nset @a = 'x\n\n", "字符引号不对称,行:2列:10"},
    {"lone quote", "'", "字符引号不对称,行:1列:1"},
    {"doubled quote left open", "print 'a''", "字符引号不对称,行:1列:7"},
    {"unclosed parenthesis", "print (1", "括号不对称!"},
    {"many unclosed parentheses", "(((", "括号不对称!"},
    {"closing parenthesis alone", "print 1)", "缺少左括号,在第1行,第8栏"},
    {"closing parentheses first", ")))", "缺少左括号,在第1行,第1栏"},
    {"second group on a call", "len(1)(2)", "解析错误000020,在第1行,第7栏"},
    {"word glued to a quote", "x'a'", "语法错误,在第1行,第2栏:x"},
    {"end without begin", "end", "bad 第1行\r\n语法分析错误,关键字未解析:第1行1栏"},
    {"empty block", "begin end", "bad 第1行7栏\r\n语法分析错误,关键字未解析:第1行7栏"},
    {"block without end", "begin print 1", "bad \r\nbegin主句缺少对应的end语句,第1行7栏"},
    {"select alone", "select", "bad \r\nselect语句缺少对应的结束语句,第1行1栏"},
    {"goto alone", "goto", "bad 第1行1栏\r\ngoto语法错误:第1行1栏"},
    {"use alone", "use", "bad 第1行1栏\r\nuse语法错误:第1行1栏"},
    {"set alone", "set", "bad \r\n赋值语法错误,第1行1栏"},
    {"if alone", "if", "bad \r\n分析错误,分析遗漏导致循环!"},
    {"number too large", "print 1e999999",
     "'1e999999' is not a valid floating point value\r\n第1行7栏"},
};

TEST(BadInputTest, KnownFailuresCarryTheirMessages) {
    for (const FailureCase& c : kFailureCases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = compileText(c.text);
        EXPECT_FALSE(outcome.compiled);
        EXPECT_EQ(outcome.message, c.message);
    }
}

// ---- texts that compile or fail, as long as they name the place ----

struct HostileCase {
    const char* name;
    std::string text;
};

const std::vector<HostileCase>& hostileCases() {
    static const std::vector<HostileCase> cases = {
        {"empty text", ""},
        {"blanks only", " \t\r\n\r\n  "},
        {"semicolons only", ";;;;"},
        {"line comment only", "-- nothing here"},
        {"block comment never closed", "/* open\nprint 1"},
        {"block comment end alone", "*/"},
        {"comment start in a literal", "print '/* not a comment'"},
        {"nul bytes", std::string("print\0 1\0\0", 10)},
        {"invalid utf-8", "print '\xff\xfe' \xc3 + \xe4\xb8"},
        {"lone carriage returns", "print 1\rprint 2\r\rprint 3"},
        {"unbalanced begin end", "begin begin print 1 end"},
        {"end after the blocks", "begin print 1 end end"},
        {"if without statement", "if 1 = 1"},
        {"if then without statement", "if 1 = 1 then"},
        {"else without if", "else print 1"},
        {"if else without statement", "if 1 = 1 print 1 else"},
        {"while alone", "while"},
        {"while without body", "while 1 = 1 do"},
        {"case alone", "case"},
        {"case without when", "declare @a int\nset @a = case @a end"},
        {"when without then", "declare @a int\nset @a = case when 1 end"},
        {"case else without end", "declare @a int\nset @a = case when 1 = 1 then 2 else 3"},
        {"declare alone", "declare"},
        {"declare without type", "declare @a"},
        {"declare with a bad size", "declare @a varchar(0), @b numeric(99999999999999999999, 2)"},
        {"declare with a negative size", "declare @a varchar(-1)"},
        {"numeric without scale", "declare @a numeric(10)"},
        {"scale above precision", "declare @a numeric(5, 9)"},
        {"default not a constant", "declare @a int = @b"},
        {"cursor without select", "declare c cursor for"},
        {"var without type", "var @a, @b"},
        {"var with colon alone", "var @a :"},
        {"open alone", "open"},
        {"fetch without cursor", "fetch next from"},
        {"fetch into nothing", "declare c cursor for select 1\nfetch next from c into"},
        {"close unknown cursor", "close nothing"},
        {"exec alone", "exec"},
        {"exec group", "exec (1"},
        {"insert alone", "insert"},
        {"update without set", "update t"},
        {"delete alone", "delete"},
        {"drop table alone", "drop table"},
        {"create alone", "create"},
        {"create procedure without name", "create procedure"},
        {"create function without returns", "create function f(@a int)"},
        {"procedure without as", "create procedure p (@a int) begin print 1 end"},
        {"parameters left open", "create procedure p (@a int, as"},
        {"parameter without type", "create procedure p (@a, @b int) as print 1"},
        {"two statements in a group", "declare @a int\nset @a = (1; 2)"},
        {"exists without select", "if exists (1) print 1"},
        {"exists at the end", "if exists"},
        {"between without and", "declare @a int\nif @a between 1 print 1"},
        {"operator without operands", "declare @a int\nset @a = * / +"},
        {"assignment to a literal", "set 1 = 2"},
        {"set option unknown", "set nothing 1"},
        {"label alone", "here:"},
        {"goto unknown label", "goto nowhere"},
        {"colon parameters", ":a :b = :c"},
        {"print inside parentheses", "declare @a int\nset @a = (print)"},
        {"return value in a function", "create function f() returns int as return"},
        {"keywords only", "then else do of when end values for"},
    };
    return cases;
}

TEST(BadInputTest, HostileTextsCompileOrNameThePlace) {
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.name);
        expectCompilesOrPlacesError(c.text);
    }
}

// ---- random texts, from fixed seeds ----

TEST(BadInputTest, RandomBytesCompileOrNameThePlace) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        std::string text(random() % 400, '\0');
        for (char& c : text) c = static_cast<char>(random() % 256);
        SCOPED_TRACE("round " + std::to_string(round));
        expectCompilesOrPlacesError(text);
    }
}

// Random sequences of the words and signs the parser reacts to get much further than bytes.
TEST(BadInputTest, RandomTokenSequencesCompileOrNameThePlace) {
    static const char* const kPieces[] = {
        "begin",    "end",     "if",     "then",    "else",    "while",   "do",      "case",
        "when",     "of",      "select", "from",    "exec",    "declare", "var",     "set",
        "print",    "goto",    "go",     "use",     "return",  "break",   "cursor",  "for",
        "open",     "fetch",   "next",   "into",    "close",   "exists",  "create",  "procedure",
        "function", "returns", "as",     "out",     "insert",  "values",  "update",  "delete",
        "drop",     "table",   "int",    "varchar", "numeric", "len",     "p_demo",  "@a",
        "@b",       "c",       "x:",     "1",       "-2",      "1.5e-3",  "'s'",     "null",
        "true",     "not",     "and",    "or",      "like",    "in",      "between", "is",
        "=",        "<>",      ">=",     "+",       "-",       "*",       "/",       "(",
        ")",        ",",       ";",      ":",       "\n",      "--c\n",   "/*",      "*/"};
    constexpr int kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);
    std::mt19937 random(7);
    for (int round = 0; round < 1500; ++round) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            text += kPieces[random() % kPieceCount];
            text += ' ';
        }
        SCOPED_TRACE(text);
        expectCompilesOrPlacesError(text);
    }
}

// ---- deep and large texts ----

TEST(BadInputTest, DeepNestingCompilesOrNamesThePlace) {
    constexpr int kDepth = 10000;
    const HostileCase cases[] = {
        {"nested blocks", repeated("begin ", kDepth) + "print 1 " + repeated("end ", kDepth)},
        {"nested parentheses",
         "declare @a int\nset @a = " + repeated("(", kDepth) + "1" + repeated(")", kDepth)},
        {"nested ifs", repeated("if 1 = 1 ", kDepth) + "print 1"},
        {"nested ifs in blocks", repeated("if 1 = 1 begin ", kDepth) + repeated("end ", kDepth)},
        {"nested whiles", repeated("while 1 = 1 ", kDepth) + "break"},
        {"nested calls", "print " + repeated("len(", kDepth) + "1" + repeated(")", kDepth)},
        {"nested cases", "declare @a int\nset @a = " + repeated("case when 1 = 1 then ", kDepth) +
                             "1" + repeated(" end", kDepth)},
        {"nested selects",
         "declare @a int\nset @a = " + repeated("(select ", kDepth) + "1" + repeated(")", kDepth)},
        {"when chain",
         "declare @a int\nset @a = case @a " + repeated("when 1 then 2 ", kDepth) + "end"},
        {"unclosed blocks", repeated("begin ", kDepth)},
        {"unclosed parentheses", repeated("(", kDepth)},
        {"closing parentheses", repeated(")", kDepth)},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectCompilesOrPlacesError(c.text);
    }
}

TEST(BadInputTest, LongExpressionsCompile) {
    constexpr int kTerms = 20000;
    const HostileCase cases[] = {
        {"long sum", "declare @a int\nset @a = 1" + repeated(" + @a", kTerms)},
        {"long condition",
         "declare @a int\nif @a = 1" + repeated(" or @a = 2", kTerms) + " print 1"},
        {"many signs", "declare @a int\nset @a = " + repeated("- ", kTerms) + "1"},
        {"many nots",
         "declare @a int\nif not @a = 1" + repeated(" and not @a = 2", kTerms) + " print 1"},
        {"long argument list", "declare @a int\nset @a = len(1" + repeated(", @a", kTerms) + ")"},
        {"long concatenation", "declare @s varchar(10)\nset @s = 'a'" + repeated(" + 'b'", kTerms)},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = compileText(c.text);
        EXPECT_TRUE(outcome.compiled) << outcome.message;
    }
}

std::string numbered(const std::string& before, const std::string& after, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += before + std::to_string(i) + after;
    return text;
}

TEST(BadInputTest, ManyNamesCompile) {
    constexpr int kNames = 10000;
    const HostileCase cases[] = {
        {"many declarations", numbered("declare @v", " int\n", kNames)},
        {"many labels and gotos", numbered("l", ":\n", kNames) + numbered("goto l", "\n", kNames)},
        {"many cursors", numbered("declare c", " cursor for select 1\n", kNames)},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = compileText(c.text);
        EXPECT_TRUE(outcome.compiled) << outcome.message;
    }
}

TEST(BadInputTest, FiveMegabyteProgramCompiles) {
    const std::string body =
        "set @a = @a + 1\n"
        "if @a > 10 begin set @s = 'many rows' ; print @s end else print @a\n"
        "while @a < 3 begin set @a = @a * 2 end\n"
        "-- a comment between statements\n"
        "select @a = count(*) from t where id in (1, 2, 3)\n";
    std::string text = "declare @a int, @s varchar(20)\n";
    const int copies = static_cast<int>(5 * 1024 * 1024 / body.size()) + 1;
    text += repeated(body, copies);
    ASSERT_GE(text.size(), 5u * 1024 * 1024);
    const Outcome outcome = compileText(text);
    EXPECT_TRUE(outcome.compiled) << outcome.message.substr(0, 500);
}

// ---- inputs the compile fuzzer found ----

struct Finding {
    const char* name;
    std::string text;
    const char* message;  // the exact error text; null: it compiles or names its place
};

const Finding kFuzzerFindings[] = {
    // A NUL inside a word cut the message short at the word, before its place.
    {"nul inside a type word", std::string("declare @d dateti\0me", 20),
     "未知的变量类型:dateti 在 第1行12栏"},
    // A cursor variable written into its own select list cannot be cast for SQL.
    {"cursor in its own select list", "declare c cursor for select c", nullptr},
    // The group of a call that ends the statement before it was parsed into that statement,
    // so the call's own statement met a sub-select that was not its child.
    {"call after an expression statement", "declare @a int\nset @a = 1\np_demo((select 1))",
     nullptr},
    {"call after an if condition", "if 1 = 1 p_demo((select 1))", nullptr},
    {"exec call after exec", "exec exec(select t)", nullptr},
};

TEST(BadInputTest, FuzzerFindingsCompileOrNameThePlace) {
    for (const Finding& c : kFuzzerFindings) {
        SCOPED_TRACE(c.name);
        if (c.message) {
            const Outcome outcome = compileText(c.text);
            EXPECT_FALSE(outcome.compiled);
            EXPECT_EQ(outcome.message, c.message);
        }
        expectCompilesOrPlacesError(c.text);
    }
}

// ---- compiling one program twice ----

// The compile of a program that failed is retried from the same program object. Its lines were
// lower-cased by the first compile; the second must still read the literals as typed.
TEST(BadInputTest, SecondCompileEndsAsTheFirst) {
    const char* const texts[] = {
        "set :'ofF'",                      // an option value that only matches in lower case
        "print 'Hello' + 'World'",         // compiles both times
        "declare @a int\nset @a = 'X' +",  // fails both times
        "select 'abc",                     // fails in the lexer both times
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Tfun_rec entry;
        entry.name = "bad";
        entry.program = CreateUserFun(text, &entry, nullptr);
        Tuser_fun* program = entry.program.get();
        std::vector<std::string> messages;
        std::vector<std::string> literals;
        for (int round = 0; round < 2; ++round) {
            ReleaseCompiled(program);
            std::string message = "compiled";
            try {
                LexProgram(program, LexContext{&kCallees, TextKind::Program});
                ParseProgram(program);
                ValidateNodes(program);
                BindNodes(program, program->first_node, BindContext{&kCallees, &kSql});
            } catch (const InterpreterError& e) {
                message = e.what();
            }
            messages.push_back(message);
            std::string literalTexts;
            for (const Tstatement_rec* t = program->tokens; t; t = t->next)
                if (t->token_kind == TokenKind::Literal && t->type_code == TypeCode::Char)
                    literalTexts += t->text + "|";
            literals.push_back(literalTexts);
        }
        EXPECT_EQ(messages[1], messages[0]);
        EXPECT_EQ(literals[1], literals[0]);
    }
}

}  // namespace
