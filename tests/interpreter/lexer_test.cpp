// The lexer: literal and comment ranges, pattern scans, the token tree, word classification,
// token editing, error texts and places, and live record counts.
#include "interpreter/lexer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "interpreter/error.h"
#include "interpreter/live_counters.h"
#include "interpreter/token_dump.h"
#include "interpreter/user_fun.h"

namespace {

using token_dump::DumpTokens;

// Knows a procedure, a built-in function and a program.
class FakeDirectory : public CalleeDirectory {
public:
    // Returns 2 for myproc, 1 for len and 0 for every other name; in the tree cases myproc after
    // exec comes out as kind 33 and len before its group as 28, so these values decide how a known
    // callee is lexed.
    int ClassifyCallee(const std::string& name) const override {
        if (name == "myproc") return 2;
        if (name == "len") return 1;
        return 0;
    }
    // Both myprog and myproc count as programs; in Dynamic text a first word known here gets a
    // synthetic exec token in front of it, while Program text leaves the same word alone.
    bool IsKnownProgram(const std::string& name) const override {
        return name == "myprog" || name == "myproc";
    }
};

// One const instance serves every case because the fake holds no state.
const FakeDirectory kDirectory;

// Expected texts are written as raw strings that start on their own line.
std::string text(const char* raw) {
    // Raw strings written as R"( begin with the line break after the parenthesis, so one leading
    // '\n' is dropped; a text without it, such as "(none)\n", comes back unchanged and an empty
    // text stays empty.
    std::string s(raw);
    return !s.empty() && s[0] == '\n' ? s.substr(1) : s;
}

// Lexes a fresh program with the fake directory and the given text kind, then renders the tree
// from the returned head; later cases show that head->next is the first real token.
std::string lexDump(const std::string& source, std::uint8_t textKind) {
    Tuser_fun program(source);
    Tstatement_rec* head = LexProgram(&program, LexContext{&kDirectory, textKind});
    return DumpTokens(program, head);
}

std::string countersText() {
    // Reads the counters through a reference, so the values are those at the moment of the call.
    const TLiveCounters& c = LiveCounters;
    std::string out;
    // Sixteen counters in a fixed order, each followed by a space, so two snapshots compare every
    // record kind in one string equality.
    for (std::int32_t n : {c.str, c.opr, c.num, c.stt, c.var, c.value, c.dat, c.mdl, c.if_,
                           c.while_, c.cmd, c.sql, c.prc, c.sql_var, c.fun, c.mng})
        out += std::to_string(n) + " ";
    return out;
}

// Counts each record on the chain and, recursively, every record in its child group at any depth;
// from the head of "f(a, b) + g(c)" that is the head, f, a, the comma, b, +, g and c, giving 8.
int countTokens(const Tstatement_rec* first) {
    int n = 0;
    for (const Tstatement_rec* t = first; t; t = t->next) n += 1 + countTokens(t->child);
    return n;
}

// Follows next until null, so an empty chain gives 0; the template lets one helper count ranges,
// operator matches and sign matches alike.
template <typename T>
int chainLength(const T* first) {
    int n = 0;
    for (; first; first = first->next) ++n;
    return n;
}

// One tree case: name labels failures, textKind selects Program, Dynamic or Sql lexing, and
// expected is the full dump.
struct LexCase {
    const char* name;
    const char* source;
    std::uint8_t textKind;
    const char* expected;
};

// Each dump line shows two numbers, the token text, line:column with columns counted in characters
// from 1, and where present the value or null; syn marks inserted tokens, and two spaces of indent
// put a token inside the group of the line above. In "literal over two lines" the literal keeps
// its break as \r\n, and in "unary minus before a word" -b becomes a -1 constant and a synthetic *
// at the same column.
const LexCase kLexCases[] = {
    {"doubled quote and N prefix", "select 'it''s', N'AbC'", TextKind::Program, R"(
31:0 'select' 1:1
26:0 'it's' 1:8
29:0 ',' 1:15
26:0 'AbC' 1:18
)"},
    {"literal over two lines", "set @s = 'Line1\n  line2'", TextKind::Program, R"(
31:0 'set' 1:1
23:0 '@s' 1:5
8:0 '=' 1:8
26:0 'Line1\r\n  line2' 1:10
)"},
    {"line break first in a literal is dropped", "x = '\nabc'", TextKind::Program, R"(
23:0 'x' 1:1
8:0 '=' 1:3
26:0 'abc' 1:5
)"},
    {"letter case", "SELECT 'MiXed' FROM T", TextKind::Program, R"(
31:0 'select' 1:1
26:0 'MiXed' 1:8
23:0 'from' 1:16
23:0 't' 1:21
)"},
    {"non-ASCII characters are word characters", "set @名字 = ÄB + 'Ä'", TextKind::Program,
     R"(
31:0 'set' 1:1
23:0 '@名字' 1:5
8:0 '=' 1:9
23:0 'Äb' 1:11
2:0 '+' 1:14
26:0 'Ä' 1:16
)"},
    {"line and block comments", "a -- note\nb /* c\nd */ e // x\nf", TextKind::Program, R"(
23:0 'a' 1:1
23:0 'b' 2:1
23:0 'e' 3:6
23:0 'f' 4:1
)"},
    {"comment glued to a word", "a--b\nc", TextKind::Program, R"(
23:0 'a' 1:1
23:0 'c' 2:1
)"},
    {"quotes inside comments", "a /* it's */ b -- don't\nc", TextKind::Program, R"(
23:0 'a' 1:1
23:0 'b' 1:14
23:0 'c' 2:1
)"},
    {"unclosed block comment runs to the end", "a /* b\nc (", TextKind::Program, R"(
23:0 'a' 1:1
)"},
    {"signed number after an operator", "set @a = -5;", TextKind::Program, R"(
31:0 'set' 1:1
23:0 '@a' 1:5
8:0 '=' 1:8
26:5 '-5' 1:10 =-5
30:0 ';' 1:12
)"},
    {"unary minus before a word", "@a * -b", TextKind::Program, R"(
23:0 '@a' 1:1
0:0 '*' 1:4
26:5 '-' 1:6 =-1
0:5 '*' 1:6 syn
23:0 'b' 1:7
)"},
    {"unary plus at the start of a group", "f(+x)", TextKind::Program, R"(
28:0 'f' 1:1
  26:5 '+' 1:3 =1
  0:5 '*' 1:3 syn
  23:0 'x' 1:4
)"},
    {"binary minus after a word", "x-1", TextKind::Program, R"(
23:0 'x' 1:1
3:0 '-' 1:2
26:5 '1' 1:3 =1
)"},
    {"sign after a keyword is binary", "return -1", TextKind::Program, R"(
31:0 'return' 1:1
3:0 '-' 1:8
26:5 '1' 1:9 =1
)"},
    {"signed number at the start of a group", "return (-1)", TextKind::Program, R"(
31:0 'return' 1:1
25:8 '(' 1:8
  26:5 '-1' 1:9 =-1
)"},
    {"signed number after a comma", "f(1,+2)", TextKind::Program, R"(
28:0 'f' 1:1
  26:5 '1' 1:3 =1
  29:0 ',' 1:4
  26:5 '+2' 1:5 =2
)"},
    {"exponents", "set @f = 1e-5 + 1.5E+3 - 2e3", TextKind::Program, R"(
31:0 'set' 1:1
23:0 '@f' 1:5
8:0 '=' 1:8
26:4 '1e-5' 1:10 =1E-5
2:0 '+' 1:15
26:4 '1.5e+3' 1:17 =1500
3:0 '-' 1:24
26:4 '2e3' 1:26 =2000
)"},
    {"signed exponent", "x = -2.5e-3", TextKind::Program, R"(
23:0 'x' 1:1
8:0 '=' 1:3
26:4 '-2.5e-3' 1:5 =-0.0025
)"},
    {"not like", "@x not like 'a%'", TextKind::Program, R"(
23:0 '@x' 1:1
12:0 'not' 1:4
26:0 'a%' 1:13
)"},
    {"is not", "@x is not null", TextKind::Program, R"(
23:0 '@x' 1:1
14:0 'is' 1:4
26:11 'null' 1:11 null
)"},
    {"not in", "@x not in (1, 2)", TextKind::Program, R"(
23:0 '@x' 1:1
13:0 'not' 1:4
25:8 '(' 1:11
  26:5 '1' 1:12 =1
  29:0 ',' 1:13
  26:5 '2' 1:15 =2
)"},
    {">=", "a>=b", TextKind::Program, R"(
23:0 'a' 1:1
5:0 '>=' 1:2
23:0 'b' 1:4
)"},
    {"<>", "a<>b", TextKind::Program, R"(
23:0 'a' 1:1
7:0 '<>' 1:2
23:0 'b' 1:4
)"},
    {":= is a label, a colon and =", "a:=b", TextKind::Program, R"(
34:8 'a' 1:1
11:0 ':' 1:2
8:0 '=' 1:3
23:0 'b' 1:4
)"},
    {"<= or <", "a<=b or c<x", TextKind::Program, R"(
23:0 'a' 1:1
6:0 '<=' 1:2
23:0 'b' 1:4
21:0 'or' 1:6
23:0 'c' 1:9
10:0 '<' 1:10
23:0 'x' 1:11
)"},
    {"word operators inside words", "@android + @betweenx", TextKind::Program, R"(
23:0 '@android' 1:1
2:0 '+' 1:10
23:0 '@' 1:12
18:0 'between' 1:13
23:0 'x' 1:20
)"},
    {"call", "f(1)", TextKind::Program, R"(
28:0 'f' 1:1
  26:5 '1' 1:3 =1
)"},
    {"empty call", "f()", TextKind::Program, R"(
28:0 'f' 1:1
)"},
    {"empty call with a blank", "f( )", TextKind::Program, R"(
28:0 'f' 1:1
)"},
    {"call after a blank", "f (1)", TextKind::Program, R"(
28:0 'f' 1:1
  26:5 '1' 1:4 =1
)"},
    {"exists group", "exists (select 1)", TextKind::Program, R"(
31:0 'exists' 1:1
25:8 '(' 1:8
  31:0 'select' 1:9
  26:5 '1' 1:16 =1
)"},
    {"keyword glued to a group", "if(@a = 1)", TextKind::Program, R"(
31:0 'if' 1:1
25:8 '(' 1:3
  23:0 '@a' 1:4
  8:0 '=' 1:7
  26:5 '1' 1:9 =1
)"},
    {"type word owns a group, as before it", "cast(@a as varchar(10))", TextKind::Program,
     R"(
28:0 'cast' 1:1
  23:0 '@a' 1:6
  29:0 'as' 1:9
  32:0 'varchar' 1:12
    26:5 '10' 1:20 =10
)"},
    {"exec before a group", "exec ('x')", TextKind::Program, R"(
33:0 'exec' 1:1
  26:0 'x' 1:7
)"},
    {"star in a call", "count(*)", TextKind::Program, R"(
28:0 'count' 1:1
  0:0 '*' 1:7
)"},
    {"brackets", "select a[1] from dbo.[t]", TextKind::Program, R"(
31:0 'select' 1:1
23:0 'a' 1:8
23:0 '[1]' 1:9
23:0 'from' 1:13
23:0 'dbo.[t]' 1:18
)"},
    {"print after a statement", "set @a = 1\nprint @a", TextKind::Program, R"(
31:0 'set' 1:1
23:0 '@a' 1:5
8:0 '=' 1:8
26:5 '1' 1:10 =1
31:0 'exec' 2:1 syn
33:0 'print' 2:1
23:0 '@a' 2:7
)"},
    {"print first in the text", "print 'x'", TextKind::Program, R"(
31:0 'exec' 1:1 syn
33:0 'print' 1:1
26:0 'x' 1:7
)"},
    {"print opening a group stays a keyword", "(print)", TextKind::Program, R"(
25:8 '(' 1:1
  31:0 'print' 1:2
)"},
    {"label", "lbl: goto lbl", TextKind::Program, R"(
34:8 'lbl' 1:1
11:0 ':' 1:4
31:0 'goto' 1:6
23:0 'lbl' 1:11
)"},
    {"vocabulary as written", "turncate truncate boolean bool real mi dw", TextKind::Program, R"(
31:0 'turncate' 1:1
23:0 'truncate' 1:10
32:0 'boolean' 1:19
23:0 'bool' 1:27
23:0 'real' 1:32
32:0 'mi' 1:37
32:0 'dw' 1:40
)"},
    {"literal words", "true false null", TextKind::Program, R"(
26:6 'true' 1:1 =true
26:6 'false' 1:6 =false
26:11 'null' 1:12 null
)"},
    {"as before a type word", "declare @a as int", TextKind::Program, R"(
31:0 'declare' 1:1
23:0 '@a' 1:9
29:0 'as' 1:12
32:0 'int' 1:15
)"},
    {"procedures and functions of the directory", "exec myproc len(@s)", TextKind::Program,
     R"(
31:0 'exec' 1:1
33:0 'myproc' 1:6
28:0 'len' 1:13
  23:0 '@s' 1:17
)"},
    {"dynamic text starting with a known program", "myprog 1", TextKind::Dynamic, R"(
31:0 'exec' 1:1 syn
23:0 'myprog' 1:1
26:5 '1' 1:8 =1
)"},
    {"dynamic text starting with a procedure", "myproc", TextKind::Dynamic, R"(
31:0 'exec' 1:1 syn
33:0 'myproc' 1:1
)"},
    {"dynamic text starting with another word", "other 1", TextKind::Dynamic, R"(
23:0 'other' 1:1
26:5 '1' 1:7 =1
)"},
    {"program text starting with a known program", "myprog 1", TextKind::Program, R"(
23:0 'myprog' 1:1
26:5 '1' 1:8 =1
)"},
    {"sql text parameters", "select * from t where id = :id and name = :Name", TextKind::Sql, R"(
31:0 'select' 1:1
0:0 '*' 1:8
23:0 'from' 1:10
23:0 't' 1:15
23:0 'where' 1:17
23:0 'id' 1:23
8:0 '=' 1:26
23:0 ':id' 1:29
20:0 'and' 1:32
23:0 'name' 1:36
8:0 '=' 1:41
23:0 ':name' 1:44
)"},
    {"sql text parameter heading a group", "f(:id)", TextKind::Sql, R"(
28:0 'f' 1:1
  23:0 ':id' 1:4
)"},
    {"sql text parameter named like a type word", "x = :date", TextKind::Sql, R"(
23:0 'x' 1:1
8:0 '=' 1:3
23:0 ':date' 1:6
)"},
    {"colon in program text", "f(:id)", TextKind::Program, R"(
28:0 'f' 1:1
  11:0 ':' 1:3
  23:0 'id' 1:4
)"},
    {"empty text", "", TextKind::Program, "(none)\n"},
    {"only blanks and comments", "  \n -- c\n/* d */", TextKind::Program, "(none)\n"},
    {"tokens behind a literal over three lines", "x = '中\n文\n字' + 中y", TextKind::Program, R"(
23:0 'x' 1:1
8:0 '=' 1:3
26:0 '中\r\n文\r\n字' 1:5
2:0 '+' 3:4
23:0 '中y' 3:6
)"},
    {"Chinese before tokens on their line", "set @名 = '字' + 文x", TextKind::Program, R"(
31:0 'set' 1:1
23:0 '@名' 1:5
8:0 '=' 1:8
26:0 '字' 1:10
2:0 '+' 1:14
23:0 '文x' 1:16
)"},
    {"empty literals and doubled quotes", "x = '' + '''' + ''''''", TextKind::Program, R"(
23:0 'x' 1:1
8:0 '=' 1:3
26:0 '' 1:5
2:0 '+' 1:8
26:0 ''' 1:10
2:0 '+' 1:15
26:0 '''' 1:17
)"},
    {"doubled quotes at a line break in a literal", "x = 'a''\n''b' + c", TextKind::Program,
     R"(
23:0 'x' 1:1
8:0 '=' 1:3
26:0 'a'\r\n'b' 1:5
2:0 '+' 2:6
23:0 'c' 2:8
)"},
    {"a tab is one character", "\tset\t@a = '中文' -- 注\t释\n\t\tprint @a", TextKind::Program, R"(
31:0 'set' 1:2
23:0 '@a' 1:6
8:0 '=' 1:9
26:0 '中文' 1:11
31:0 'exec' 2:3 syn
33:0 'print' 2:3
23:0 '@a' 2:9
)"},
    {"block comments with Chinese", "/* 中文\n注释 */ x /*a*/z", TextKind::Program, R"(
23:0 'x' 2:7
23:0 'z' 2:14
)"},
    {"CR alone breaks lines", "a\rb\r\n'c\rd' e", TextKind::Program, R"(
23:0 'a' 1:1
23:0 'b' 2:1
26:0 'c\r\nd' 3:1
23:0 'e' 4:4
)"},
    {"characters of four bytes", "x = '𝄞' + 𝄞y", TextKind::Program, R"(
23:0 'x' 1:1
8:0 '=' 1:3
26:0 '𝄞' 1:5
2:0 '+' 1:9
23:0 '𝄞y' 1:11
)"},
    {"bytes outside UTF-8 are one character each", "x = '\xff' + a\xc3z", TextKind::Program,
     "\n23:0 'x' 1:1\n8:0 '=' 1:3\n26:0 '\xEF\xBF\xBD' 1:5\n2:0 '+' 1:9\n"
     "23:0 'a\xEF\xBF\xBDz' 1:11\n"},
    {"brackets after a Chinese word", "中[列] 中.[列]", TextKind::Program, R"(
23:0 '中' 1:1
23:0 '[列]' 1:2
23:0 '中.[列]' 1:6
)"},
    // \377 is the byte 0xff, written in octal where a hexadecimal digit follows it.
    {"word operators beside other characters", "a\377and b \xff(or)\xc3 or x", TextKind::Program,
     "\n23:0 'a\357\277\275and' 1:1\n23:0 'b' 1:7\n28:0 '\xEF\xBF\xBD' 1:9\n"
     "  21:0 'or' 1:11\n23:0 '\xEF\xBF\xBD' 1:14\n21:0 'or' 1:16\n23:0 'x' 1:19\n"},
    {"signs after Chinese", "中 = 1e-5 + 中-1", TextKind::Program, R"(
23:0 '中' 1:1
8:0 '=' 1:3
26:4 '1e-5' 1:5 =1E-5
2:0 '+' 1:10
23:0 '中' 1:12
3:0 '-' 1:13
26:5 '1' 1:14 =1
)"},
    {"blank first line of a literal", "'  \n  中'", TextKind::Program, R"(
26:0 '    中' 1:1
)"},
};

// SCOPED_TRACE prints the case name with any failure, and EXPECT_EQ keeps the loop going, so one
// run reports every differing case.
TEST(LexerTest, TokenTrees) {
    for (const LexCase& c : kLexCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lexDump(c.source, c.textKind), text(c.expected));
    }
}

// source is lexed as Program text; message is the exact text expected both from the exception and
// in program.error_text.
struct ErrorCase {
    const char* source;
    const char* message;
};

const ErrorCase kErrorCases[] = {
    {"x'abc'", "语法错误,在第1行,第2栏:x"},
    {"中x'a'", "语法错误,在第1行,第3栏:中x"},
    {"a\nb\nc 'abc\nd", "字符引号不对称,行:3列:3"},
    {"中文 'abc", "字符引号不对称,行:1列:4"},
    {"a)", "缺少左括号,在第1行,第2栏"},
    {"f(1))", "缺少左括号,在第1行,第5栏"},
    {"中)", "缺少左括号,在第1行,第2栏"},
    {"f(1)(2)", "解析错误000020,在第1行,第5栏"},
    {"x\n中 (1) (2)", "解析错误000020,在第2行,第7栏"},
    {"f(1", "括号不对称!"},
    {"set @a = 1x", "'1x' is not a valid floating point value\r\n第1行10栏"},
    {"中 = 1x", "'1x' is not a valid floating point value\r\n第1行5栏"},
    {"x = 1e-y", "'1e' is not a valid floating point value\r\n第1行5栏"},
    {"\n  12ab", "'12ab' is not a valid floating point value\r\n第2行3栏"},
    {"中文\t'abc", "字符引号不对称,行:1列:4"},
    {"'a'\n中 x'b'", "语法错误,在第2行,第4栏:x"},
    {"𝄞)", "缺少左括号,在第1行,第2栏"},
    {"\xff)", "缺少左括号,在第1行,第2栏"},
    {"x = '中\n文' 1x", "'1x' is not a valid floating point value\r\n第2行4栏"},
};

// Each case must throw InterpreterError; a lex that returns normally is recorded as a failure, and
// the error_text check runs either way.
TEST(LexerTest, ErrorsWithTheirPlaces) {
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.source);
        Tuser_fun program(c.source);
        try {
            LexProgram(&program, LexContext{&kDirectory, TextKind::Program});
            ADD_FAILURE() << "no error";
        } catch (const InterpreterError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The message also stays on the program after the throw.
        EXPECT_EQ(program.error_text, c.message);
    }
}

// Long lines cross the strides of the lexer's character tables: every place stays counted in
// characters, on the long line and on the next.
struct LongLineCase {
    const char* filler;  // one character, repeated inside a literal
    const char* kept;    // the filler as the literal's text keeps it
    // How many times the filler is repeated; 0 leaves an empty literal.
    int count;
};

// Counts 255, 256 and 257 check neighbouring lengths and 1000 makes the line far longer; the last
// case keeps the byte 0xff as the three-byte U+FFFD replacement character, which still counts as
// one column.
const LongLineCase kLongLineCases[] = {
    {"中", "中", 0},   {"中", "中", 1},   {"中", "中", 255},
    {"中", "中", 256}, {"中", "中", 257}, {"中", "中", 1000},
    {"y", "y", 1000},  {"𝄞", "𝄞", 600},   {"\xff", "\xEF\xBF\xBD", 300},
};

// Concatenates text count times; a count of 0 gives an empty string.
std::string repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

TEST(LexerTest, LongLinesKeepCharacterColumns) {
    for (const LongLineCase& c : kLongLineCases) {
        SCOPED_TRACE(std::string(c.kept) + " times " + std::to_string(c.count));
        // Every filler adds one column, so each place after the literal moves by count: with count
        // 0 the '+' is at column 8, with 255 it is at 263, while the second line stays at 2:1, 2:3
        // and 2:5.
        const auto at = [&](int column) { return " 1:" + std::to_string(column + c.count); };
        const std::string expected = "23:0 'x' 1:1\n8:0 '=' 1:3\n26:0 '" +
                                     repeated(c.kept, c.count) + "' 1:5\n2:0 '+'" + at(8) +
                                     "\n23:0 '中'" + at(10) + "\n3:0 '-'" + at(11) + "\n26:5 '1'" +
                                     at(12) + " =1\n23:0 '中' 2:1\n3:0 '-' 2:3\n26:5 '2' 2:5 =2\n";
        // The literal sits between 'x = ' and ' + 中-1', so its closing quote ends at column 6 plus
        // count, and the second line checks that the shift does not carry over to it.
        const std::string source = "x = '" + repeated(c.filler, c.count) + "' + 中-1\n中 - 2";
        EXPECT_EQ(lexDump(source, TextKind::Program), expected);
    }
}

TEST(LexerTest, CommentStartOutsideTheRangesFails) {
    Tuser_fun program("a -- b");
    try {
        // No ranges from ScanLiterals are given here, so the -- at column 3 lies outside every
        // known comment range and Tokenize throws instead of skipping it.
        Tokenize(&program, program.source_lines, nullptr, LexContext{}, nullptr, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const InterpreterError& e) {
        EXPECT_EQ(std::string(e.what()), "注释错误!");
    }
}

// Only ASCII letters are lowered in source_lines, even inside the literal, so 'MiXed' becomes
// 'mixed' there while ÄB becomes Äb; the "letter case" tree case shows the literal token still
// reads 'MiXed', and source keeps the text exactly as given, line break included.
TEST(LexerTest, SourceLinesAreLowerCasedInAsciiOnly) {
    Tuser_fun program("SELECT 'MiXed' FROM ÄB\nX");
    LexProgram(&program, LexContext{});
    EXPECT_EQ(program.source_lines, (std::vector<std::string>{"select 'mixed' from Äb", "x"}));
    EXPECT_EQ(program.source, "SELECT 'MiXed' FROM ÄB\nX");
}

// :id appears twice but yields one parameter; the list comes back newest first, Name before id,
// each with the name lowered and stripped of its colon, the alias lowered with the colon kept, and
// type code 1.
TEST(LexerTest, SqlTextParametersAreDeclaredOnce) {
    Tuser_fun program("where a = :id or b = :Name or c = :id");
    const std::int32_t vars = LiveCounters.var;
    LexProgram(&program, LexContext{nullptr, TextKind::Sql});
    std::string params;
    for (const Tvar_rec* v = program.parameters; v; v = v->next)
        params += v->name + "|" + v->alias + "|" + std::to_string(v->type_code) + " ";
    EXPECT_EQ(params, "name|:name|1 id|:id|1 ");
    // Two parameters mean exactly two new var records; the repeated :id allocates none.
    EXPECT_EQ(LiveCounters.var - vars, 2);
}

// A parameter named id is put on the list by hand first, so the lexer finds it by name and neither
// prepends a new record nor links anything after it.
TEST(LexerTest, SqlTextParameterAlreadyKnownIsNotAddedAgain) {
    Tuser_fun program("x = :id");
    Tvar_rec* known = NewVar(&program, nullptr, false);
    known->name = "id";
    program.parameters = known;
    LexProgram(&program, LexContext{nullptr, TextKind::Sql});
    EXPECT_EQ(program.parameters, known);
    EXPECT_EQ(known->next, nullptr);
}

// ---- records kept and freed ----

TEST(LexerTest, SuccessfulLexCountsEveryRecordItKeeps) {
    // Snapshot as text for the final equality and as a struct copy for the per-counter
    // differences.
    const std::string before = countersText();
    const TLiveCounters start = LiveCounters;
    {
        // The source holds one line comment, the literal 'lit' and an unclosed block comment that
        // runs to the end, which make the three literal ranges checked below, and :p in Sql text
        // adds the one var record.
        Tuser_fun program("set @a = f(1, -x) -- c\nprint 'lit' + :p\n/* open");
        Tstatement_rec* head = LexProgram(&program, LexContext{nullptr, TextKind::Sql});
        ASSERT_NE(head, nullptr);
        // LexProgram returns the head and also keeps it in program.tokens.
        EXPECT_EQ(program.tokens, head);
        // Every kept record is counted: tokens across all groups, one range per literal or
        // comment, one record per operator or sign match.
        EXPECT_EQ(LiveCounters.stt - start.stt, countTokens(head));
        EXPECT_EQ(LiveCounters.str - start.str, chainLength(program.literal_ranges));
        EXPECT_EQ(LiveCounters.opr - start.opr, chainLength(program.operator_matches));
        EXPECT_EQ(LiveCounters.num - start.num, chainLength(program.sign_digit_matches));
        EXPECT_EQ(LiveCounters.var - start.var, 1);
        EXPECT_EQ(chainLength(program.literal_ranges), 3);
        // ReleaseCompiled frees all of these, bringing every counter back to the snapshot.
        ReleaseCompiled(&program);
        EXPECT_EQ(countersText(), before);
    }
    // Leaving the block destroys the program; the counters are unchanged, so destruction after
    // ReleaseCompiled releases nothing a second time.
    EXPECT_EQ(countersText(), before);
}

// keepsRanges and keepsTokens say whether program.literal_ranges and program.tokens are still set
// after the throw.
struct FailureCase {
    const char* source;
    bool keepsRanges;
    bool keepsTokens;
};

// The failing stage decides what is left: a literal that never closes fails in the literal scan
// before any token exists, while the sources without quotes or comments fail in the tokenizer with
// no ranges at all.
const FailureCase kFailureCases[] = {
    {"-- c\n'a' + 'open", true, false},  // the literal scan
    {"'a' + f(1, -2", true, true},       // the end of the tokenizer
    {"'a' + x'b'", true, true},          // a literal in the tokenizer
    {"set @a = (1))", false, true},      // a group in the tokenizer
    {"x = :id + 1z", false, true},       // a number, after a parameter was added
};

// Sql text is used so the last case has already added a var record for :id when 1z fails.
TEST(LexerTest, FailedLexKeepsItsChainsForTheSweep) {
    for (const FailureCase& c : kFailureCases) {
        SCOPED_TRACE(c.source);
        const std::string before = countersText();
        Tuser_fun program(c.source);
        EXPECT_THROW(LexProgram(&program, LexContext{nullptr, TextKind::Sql}), InterpreterError);
        // error_text is filled for every case.
        EXPECT_FALSE(program.error_text.empty());
        EXPECT_EQ(program.literal_ranges != nullptr, c.keepsRanges);
        EXPECT_EQ(program.tokens != nullptr, c.keepsTokens);
        // The failed lex leaves records alive, and ReleaseCompiled must sweep all of them through
        // the chains kept on the program.
        EXPECT_NE(countersText(), before);
        ReleaseCompiled(&program);
        EXPECT_EQ(countersText(), before);
    }
}

// With no tokens LexProgram returns null and not even a head record is allocated, as the unchanged
// token counter shows.
TEST(LexerTest, TextWithoutTokensKeepsNoToken) {
    const std::int32_t tokens = LiveCounters.stt;
    Tuser_fun program("  \n-- only a comment");
    EXPECT_EQ(LexProgram(&program, LexContext{}), nullptr);
    EXPECT_EQ(program.tokens, nullptr);
    EXPECT_EQ(LiveCounters.stt, tokens);
}

// ---- the scans ----

std::string rangesText(const Tstr_rec* first) {
    std::string out;
    for (const Tstr_rec* r = first; r; r = r->next) {
        out += std::to_string(r->kind) + " " + std::to_string(r->start_line) + ":" +
               std::to_string(r->start_column) + "@" + std::to_string(r->start_position) + "-" +
               std::to_string(r->end_line) + ":" + std::to_string(r->end_column) + "@" +
               std::to_string(r->end_position) + " " + token_dump::quoted(r->text) + "\n";
        if (r->next && r->next->previous != r) out += "!previous\n";
    }
    return out;
}

struct ScanCase {
    const char* source;
    const char* expected;
};

const ScanCase kLiteralScanCases[] = {
    {"a -- note\nb /* c\nd */ e // x\nf", R"(
4 1:3@3-1:11@11 '-- note'
4 2:3@14-3:4@23 ' cd '
4 3:8@27-3:13@32 '// x'
)"},
    {"x = 'it''s' + '中'\n'a\nb'", R"(
3 1:5@5-1:11@11 'it's'
3 1:15@15-1:17@17 '中'
3 2:1@20-3:2@25 'a\r\nb'
)"},
    {"x /* a\nbc", R"(
4 1:3@3-2:4@12 ' abc'
)"},
    {"'--' /* '' */ '/*'", R"(
3 1:1@1-1:4@4 '--'
4 1:6@6-1:13@13 ' '' '
3 1:15@15-1:18@18 '/*'
)"},
    {"no literal", ""},
    {"x = '中\n文\n字' + 中y", R"(
3 1:5@5-3:2@13 '中\r\n文\r\n字'
)"},
    {"-- 中'文\n'x' /* '' */ y\n'' z", R"(
4 1:1@1-1:8@8 '-- 中'文'
3 2:1@9-2:3@11 'x'
4 2:5@13-2:12@20 ' '' '
3 3:1@25-3:2@26 ''
)"},
    {"/* 中文\n注释 */ x", R"(
4 1:1@1-2:5@12 ' 中文注释 '
)"},
    {"'  \n  中'", R"(
3 1:1@1-2:4@9 '    中'
)"},
    {"x = '\xff'", "\n3 1:5@5-1:7@7 '\xEF\xBF\xBD'\n"},
};

// ScanLiterals returns the first range and also stores it on the program.
TEST(LexerTest, LiteralAndCommentRanges) {
    for (const ScanCase& c : kLiteralScanCases) {
        SCOPED_TRACE(c.source);
        Tuser_fun program(c.source);
        Tstr_rec* first = ScanLiterals(&program, program.source_lines);
        EXPECT_EQ(program.literal_ranges, first);
        EXPECT_EQ(rangesText(first), text(c.expected));
    }
}

// Renders each match as operator code @ position + length, in chain order.
std::string operatorsText(const Topr_rec* first) {
    std::string out;
    for (const Topr_rec* m = first; m; m = m->next) {
        out += std::to_string(m->operator_code) + "@" + std::to_string(m->position) + "+" +
               std::to_string(m->length) + " ";
    }
    return out;
}

// Positions are 1-based characters of the joined lines. The chain is ordered by operator code and
// then position, as in "2@7+1 2@12+1 3@10+1", and := yields = at 3 and : at 2 rather than one
// match. Matches inside literals and comments are dropped; notx, xnot, @android, 中and and the and
// after the byte 0xff are not matched, while @betweenx is.
const ScanCase kOperatorScanCases[] = {
    {"a>=b", "5@2+2 "},
    {"a:=b", "8@3+1 11@2+1 "},
    {"x in(1) and y", "16@3+2 20@9+3 "},
    {"@android or(x)", "21@10+2 "},
    {"@betweenx", "18@2+7 "},
    {"'a+1' + 2 -- -3", "2@7+1 "},
    {"a and\nb", "20@3+3 "},
    {"x*y/z,w;", "0@2+1 1@4+1 29@6+1 30@8+1 "},
    {"notx xnot not", "19@11+3 "},
    {"中>=文 and 字 or(中and x)", "5@2+2 20@6+3 21@12+2 "},
    {"'中+1' + 中-1+2", "2@7+1 2@12+1 3@10+1 "},
    {"a\377and b \xff(or)\xc3 or x", "21@11+2 21@16+2 "},
};

// The operator scan works on the lines joined back into one text and takes the literal ranges to
// skip quoted and commented parts.
TEST(LexerTest, OperatorMatches) {
    for (const ScanCase& c : kOperatorScanCases) {
        SCOPED_TRACE(c.source);
        Tuser_fun program(c.source);
        Tstr_rec* ranges = ScanLiterals(&program, program.source_lines);
        Topr_rec* first = ScanOperators(&program, joinLines(program.source_lines), ranges);
        EXPECT_EQ(program.operator_matches, first);
        EXPECT_EQ(operatorsText(first), c.expected);
    }
}

// Renders each match as index@position and flags any match whose length is not 2.
std::string signsText(const Tnum_rec* first) {
    std::string out;
    for (const Tnum_rec* m = first; m; m = m->next) {
        out += std::to_string(m->index) + "@" + std::to_string(m->position) +
               (m->length == 2 ? " " : "!length ");
    }
    return out;
}

// Only a sign directly followed by a digit matches, so "a - 1" gives nothing, and the exponent
// sign of 1e-5 is matched too. In these cases the index is the digit after a plus and ten plus the
// digit after a minus, e.g. -3 gives 13, and the chain is ordered by that index.
const ScanCase kSignScanCases[] = {
    {"x-1+2-1", "2@4 11@2 11@6 "},
    {"'-1' -- +2\n-3", "13@13 "},
    {"+0 -9", "0@1 19@4 "},
    {"a - 1", ""},
    {"'中+1' + 中-1+2", "2@12 11@10 "},
    {"中 = 1e-5 + 中-1", "11@13 15@7 "},
};

// Same setup as the operator scan: joined text plus literal ranges.
TEST(LexerTest, SignDigitMatches) {
    for (const ScanCase& c : kSignScanCases) {
        SCOPED_TRACE(c.source);
        Tuser_fun program(c.source);
        Tstr_rec* ranges = ScanLiterals(&program, program.source_lines);
        Tnum_rec* first = ScanSignedDigits(&program, joinLines(program.source_lines), ranges);
        EXPECT_EQ(program.sign_digit_matches, first);
        EXPECT_EQ(signsText(first), c.expected);
    }
}

TEST(LexerTest, MatchRecordsAreFoundByPositionAndFreedOnce) {
    const std::string before = countersText();
    Tuser_fun program("");
    Tstr_rec* r1 = NewLiteralRange(&program, nullptr);
    Tstr_rec* r3 = NewLiteralRange(&program, r1);
    Tstr_rec* r2 = NewLiteralRange(&program, r1);  // goes between r1 and r3
    r1->start_position = 1, r1->end_position = 3;
    r2->start_position = 5, r2->end_position = 5;
    r3->start_position = 7, r3->end_position = 9;
    // A new range starts with kind 3, the kind literals get in the scan.
    EXPECT_EQ(r2->kind, 3);
    // FindLiteralRange searches from r1 for the range whose start and end positions enclose the
    // position, both ends included; 4 falls in the gap between r1 and r2.
    EXPECT_EQ(FindLiteralRange(r1, 3), r1);
    EXPECT_EQ(FindLiteralRange(r1, 4), nullptr);
    EXPECT_EQ(FindLiteralRange(r1, 5), r2);
    EXPECT_EQ(FindLiteralRange(r1, 9), r3);
    // Freeing r2 relinks its neighbours in both directions.
    FreeLiteralRange(&program, r2);
    EXPECT_EQ(r1->next, r3);
    EXPECT_EQ(r3->previous, r1);
    EXPECT_EQ(FindLiteralRange(r1, 5), nullptr);
    const std::int32_t ranges = LiveCounters.str;
    // A second free of the same record leaves the counter alone.
    FreeLiteralRange(&program, r2);
    EXPECT_EQ(LiveCounters.str, ranges);

    Topr_rec* o1 = NewOperatorMatch(&program, nullptr);
    Topr_rec* o2 = NewOperatorMatch(&program, o1);
    o1->position = 2, o1->length = 2;
    o2->position = 6, o2->length = 7;
    // An operator match covers position through position plus length minus one: o1 spans 2 to 3
    // and o2 spans 6 to 12, so 4 and 13 find nothing.
    EXPECT_EQ(FindOperatorMatch(o1, 3), o1);
    EXPECT_EQ(FindOperatorMatch(o1, 4), nullptr);
    EXPECT_EQ(FindOperatorMatch(o1, 12), o2);
    EXPECT_EQ(FindOperatorMatch(o1, 13), nullptr);

    Tnum_rec* n1 = NewSignDigitMatch(&program, nullptr);
    Tnum_rec* n2 = NewSignDigitMatch(&program, n1);
    n1->position = 4, n2->position = 10;
    EXPECT_EQ(n1->next, n2);
    // A sign match covers two characters from its position, so n1 at 4 is found for 5 but not for
    // 6.
    EXPECT_EQ(FindSignDigitMatch(n1, 5), n1);
    EXPECT_EQ(FindSignDigitMatch(n1, 6), nullptr);
    EXPECT_EQ(FindSignDigitMatch(n1, 10), n2);

    // The plural frees release a whole chain from the record given; n1 is freed alone first, then
    // n2 through the chain call.
    FreeLiteralRanges(&program, r1);
    FreeOperatorMatches(&program, o1);
    FreeSignDigitMatch(&program, n1);
    FreeSignDigitMatches(&program, n2);
    EXPECT_EQ(countersText(), before);
    // o1 was already freed with its chain, and freeing it again changes nothing.
    FreeOperatorMatch(&program, o1);
    EXPECT_EQ(countersText(), before);
}

// ---- token editing ----

Tstatement_rec* nthToken(Tstatement_rec* head, int n) {
    Tstatement_rec* t = head;
    while (n-- > 0 && t) t = t->next;
    return t;
}

TEST(LexerTest, EditingTheTokenList) {
    const std::string before = countersText();
    Tuser_fun program("f(a, b) + g(c)");
    Tstatement_rec* head = LexProgram(&program, LexContext{});
    ASSERT_NE(head, nullptr);
    // f, + and g are the first three tokens; a, the comma and b form f's group.
    Tstatement_rec* f = nthToken(head, 1);
    Tstatement_rec* plus = nthToken(head, 2);
    Tstatement_rec* g = nthToken(head, 3);
    Tstatement_rec* a = f->child;
    Tstatement_rec* comma = a->next;
    Tstatement_rec* b = comma->next;
    EXPECT_EQ(DumpTokens(program, head), text(R"(
28:0 'f' 1:1
  23:0 'a' 1:3
  29:0 ',' 1:4
  23:0 'b' 1:6
2:0 '+' 1:9
28:0 'g' 1:11
  23:0 'c' 1:13
)"));

    // Counter before freeing, so the drop of one is measured exactly.
    std::int32_t tokens = LiveCounters.stt;
    FreeToken(&program, a);  // heads the group: the comma takes its place
    EXPECT_EQ(LiveCounters.stt, tokens - 1);
    EXPECT_EQ(f->child, comma);
    EXPECT_EQ(comma->parent, f);

    // The first token of a group cannot be unlinked alone; the call throws code 000023 and the
    // group stays as it was.
    try {
        UnlinkToken(&program, comma);
        ADD_FAILURE() << "a group's first token was taken out";
    } catch (const InterpreterError& e) {
        EXPECT_EQ(std::string(e.what()), "解释错误,错误代号:000023");
    }

    // Inserting before a group's first token makes the new token the group's head.
    Tstatement_rec* then = InsertTokenBefore(&program, comma, "then", true);
    EXPECT_EQ(f->child, then);
    // Unlinking returns the token that followed the one taken out.
    EXPECT_EQ(UnlinkToken(&program, comma), b);
    InsertTokenBefore(&program, b, ";", false);
    InsertTokenAfter(&program, plus, "end", true);
    // An inserted token takes the place of the token before it when there is one, else of the
    // token it precedes: then gets 1:4 from the comma, the ; before b gets 1:4 from then, and :=
    // before g gets 1:9 from end. The last argument shows as syn, and the kind follows the text: ;
    // as 30, end as 31, := as 22.
    InsertTokenBefore(&program, g, ":=", true);
    InsertTokenAfter(&program, g->child, ";", false);
    EXPECT_EQ(DumpTokens(program, head), text(R"(
28:0 'f' 1:1
  31:0 'then' 1:4 syn
  30:0 ';' 1:4
  23:0 'b' 1:6
2:0 '+' 1:9
31:0 'end' 1:9 syn
22:0 ':=' 1:9 syn
28:0 'g' 1:11
  23:0 'c' 1:13
  30:0 ';' 1:13
)"));

    // g goes together with c and the ; inserted after c, three records.
    tokens = LiveCounters.stt;
    FreeToken(&program, g);  // with its group
    EXPECT_EQ(LiveCounters.stt, tokens - 3);
    // FreeTokenList frees then and every token after it in the group, the ; and b, so f is left
    // with no group.
    FreeTokenList(&program, then);
    EXPECT_EQ(LiveCounters.stt, tokens - 6);
    EXPECT_EQ(DumpTokens(program, head), text(R"(
28:0 'f' 1:1
2:0 '+' 1:9
31:0 'end' 1:9 syn
22:0 ':=' 1:9 syn
)"));

    // Freed tokens are recognised and left alone.
    FreeToken(&program, g);
    FreeTokenList(&program, then);
    // Unlinking the freed b returns null, and the counter shows nothing was freed twice.
    EXPECT_EQ(UnlinkToken(&program, b), nullptr);
    EXPECT_EQ(LiveCounters.stt, tokens - 6);
    // A null token also gives null instead of an error.
    EXPECT_EQ(UnlinkToken(&program, nullptr), nullptr);

    // Each null argument throws the 000022 error before any record is touched.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        try {
            if (i == 0) NewToken(&program, nullptr, false);
            if (i == 1) InsertTokenBefore(&program, nullptr, "x", false);
            if (i == 2) InsertTokenAfter(&program, nullptr, "x", false);
            ADD_FAILURE() << "no error";
        } catch (const InterpreterError& e) {
            EXPECT_EQ(std::string(e.what()), "传入的参数不能为空,借误代号:000022");
        }
    }

    FreeTokenList(&program, f);  // the rest of the top level; the head stays
    EXPECT_EQ(head->next, nullptr);
    // Only the head is still registered; ReleaseCompiled then frees it and the counters match the
    // start.
    EXPECT_EQ(program.token_records.registeredCount(), 1);
    ReleaseCompiled(&program);
    EXPECT_EQ(countersText(), before);
}

TEST(LexerTest, NewTokenIsClearedAndLinkedInBothChains) {
    Tuser_fun program("a b");
    Tstatement_rec* head = LexProgram(&program, LexContext{});
    Tstatement_rec* a = head->next;
    Tstatement_rec* b = a->next;
    // NewToken links the new record after a in both the next/prior and expr_next/expr_prior
    // chains, starting with kind 24, type code 8 and cleared flags.
    Tstatement_rec* t = NewToken(&program, a, false);
    EXPECT_EQ(t->token_kind, 24);
    EXPECT_EQ(t->type_code, 8);
    EXPECT_EQ(t->null_flag, 0);
    EXPECT_EQ(t->synthetic, 0);
    EXPECT_EQ(a->next, t);
    EXPECT_EQ(a->expr_next, t);
    EXPECT_EQ(b->prior, t);
    EXPECT_EQ(b->expr_prior, t);
    EXPECT_EQ(t->next, b);
    EXPECT_EQ(t->expr_next, b);
}

struct FindCase {
    int start;  // index of the token in "a * b + c - d / e", from 0
    int level;
    const char* found;
    int levelAfter;
};

// level is passed by reference: only the case starting at a with level 3 returns with a different
// level, 2, and an empty found means a null result, as when starting at d with level 2.
const FindCase kFindCases[] = {
    {0, 2, "+", 2}, {4, 3, "-", 3}, {0, 3, "+", 2}, {0, 0, "*", 0},
    {2, 1, "/", 1}, {0, 8, "", 8},  {6, 2, "", 2},
};

TEST(LexerTest, FindOperatorTokenByLevel) {
    Tuser_fun program("a * b + c - d / e");
    Tstatement_rec* head = LexProgram(&program, LexContext{});
    for (const FindCase& c : kFindCases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.level));
        int level = c.level;
        // One is added because index 0 is the first token after the head.
        Tstatement_rec* found = FindOperatorToken(nthToken(head, c.start + 1), level);
        EXPECT_EQ(found ? found->text : "", c.found);
        EXPECT_EQ(level, c.levelAfter);
    }
}

// ---- vocabulary ----

TEST(VocabularyTest, OperatorTexts) {
    std::string texts;
    for (int code = 0; code <= 40; ++code)
        if (!OperatorText(code).empty()) texts += std::to_string(code) + OperatorText(code) + " ";
    EXPECT_EQ(texts,
              "0* 1/ 2+ 3- 4|| 5>= 6<= 7<> 8= 9> 10< 11: 15like 16in 18between 19not 20and "
              "21or 22:= 23var 26const 28fun 29, 30; 31key ");
}

// Each code that has a level also passes IsOperatorKind; the level equals the code except that 1
// shares 0 with * and 3 shares 2 with +.
TEST(VocabularyTest, OperatorKindsAndLevels) {
    std::string kinds;
    std::string levels;
    for (int code = 0; code <= 40; ++code) {
        if (IsOperatorKind(code)) kinds += std::to_string(code) + " ";
        if (operatorLevel(code) >= 0)
            levels += std::to_string(code) + ":" + std::to_string(operatorLevel(code)) + " ";
    }
    EXPECT_EQ(kinds, "0 1 2 3 4 5 6 7 8 9 10 12 13 14 15 16 17 18 19 20 21 22 29 ");
    EXPECT_EQ(levels,
              "0:0 1:0 2:2 3:2 4:4 5:5 6:6 7:7 8:8 9:9 10:10 12:12 13:13 14:14 15:15 16:16 "
              "17:17 18:18 19:19 20:20 21:21 22:22 29:29 ");
    // A std::set keeps each distinct level once in ascending order, so kOperatorLevels must list
    // exactly those levels, sorted and without repeats; codes 1 and 3 add none.
    std::set<int> reduced;
    for (int code = 0; code <= 40; ++code)
        if (operatorLevel(code) >= 0) reduced.insert(operatorLevel(code));
    EXPECT_EQ(std::vector<int>(reduced.begin(), reduced.end()),
              std::vector<int>(kOperatorLevels.begin(), kOperatorLevels.end()));
}

struct WordCase {
    const char* word;
    bool typeWord;
    bool datePartOrType;
    bool keyword;
};

// Only an exact whole word is classified: the empty string and "int," match nothing. Every type
// word here is also in the date-part-or-type table, while mi and dayofyear are only there.
const WordCase kWordCases[] = {
    {"boolean", true, true, false},    {"bool", false, false, false},
    {"nvarchar", true, true, false},   {"real", false, false, false},
    {"cursor", false, false, false},   {"mi", false, true, false},
    {"dayofyear", false, true, false}, {"turncate", false, false, true},
    {"truncate", false, false, false}, {"primary", false, false, true},
    {"", false, false, false},         {"int,", false, false, false},
};

// isKeyword is checked alongside the two type tables for every word.
TEST(VocabularyTest, WordTables) {
    for (const WordCase& c : kWordCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(IsTypeWord(c.word), c.typeWord);
        EXPECT_EQ(IsDatePartOrTypeWord(c.word), c.datePartOrType);
        EXPECT_EQ(isKeyword(c.word), c.keyword);
    }
}

}  // namespace
