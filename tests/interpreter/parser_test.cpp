// The statement parser's frame: the top-level loop, the dispatch by leading keyword, where an
// expression statement ends, begin..end blocks, the nesting limit, and the failures with their
// exact texts and places.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/error.h"
#include "interpreter/live_counters.h"
#include "interpreter/parser.h"
#include "interpreter/vocabulary.h"
#include "tree_dump.h"

namespace {

using tree_dump::ParsedProgram;

// The registry's answer for the one procedure these texts call.
class OneProcedure : public CalleeDirectory {
public:
    int ClassifyCallee(const std::string& name) const override { return name == "p" ? 2 : 0; }
    bool IsKnownProgram(const std::string& name) const override { return name == "p"; }
};

const OneProcedure kOneProcedure;

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The first token of the program's top-level list whose text is given.
const Tstatement_rec* findToken(const Tuser_fun& program, const std::string& text) {
    for (const Tstatement_rec* t = program.tokens ? program.tokens->next : nullptr; t; t = t->next)
        if (t->text == text) return t;
    return nullptr;
}

struct TreeCase {
    const char* source;
    const char* tree;
};

// The tree lines are those of DumpTreeWithRanges: kind, line, first..last token ("*" marks a
// token the parser inserted), and the node's range along the expression chain.
const TreeCase kFrameCases[] = {
    {"", ""},
    {"  -- nothing but a comment\n/* and a block */  ", ""},
    {";;\n;", ""},
    // Expression statements end at ";", at a keyword, or where the text ends.
    {"@a = 1; @b = 2\nselect 3",
     "expr L1 '@a'1:1..';'1:7 = @a = 1 ;\n"
     "expr L1 '@b'1:9..';'*1:14 = @b = 2 ;*\n"
     "select L2 'select'2:1..';'*2:8 sql = select 3 ;*\n"},
    // A literal never ends a statement, whatever its text.
    {"@a = 'end' select 1",
     "expr L1 '@a'1:1..';'*1:6 = @a = 'end' ;*\n"
     "select L1 'select'1:12..';'*1:19 sql = select 1 ;*\n"},
    {"if 'then' = @a then @b = 1",
     "if L1 'if'1:1..';'*1:26 = if 'then' = @a then @b = 1 ;*\n"
     "  cond: expr L1 'if'1:1..'then'1:16 = if 'then' = @a then\n"
     "  then: expr L1 '@b'1:21..';'*1:26 = @b = 1 ;*\n"},
    // One-word statements and the words of use and goto.
    {"go\nselect 1\nuse sales\nbreak; continue",
     "go L1 'go'1:1..'go'1:1 = go\n"
     "select L2 'select'2:1..';'*2:8 sql = select 1 ;*\n"
     "use L3 'use'3:1..'sales'3:5 = use sales\n"
     "break L4 'break'4:1..'break'4:1 = break\n"
     "continue L4 'continue'4:8..'continue'4:8 = continue\n"},
    {"use sales select 1",
     "use L1 'use'1:1..'sales'1:5 = use sales\n"
     "select L1 'select'1:11..';'*1:18 sql = select 1 ;*\n"},
    {"again:\n  set @i = @i + 1\n  goto again",
     "label L1 'again'1:1..':'1:6 = again :\n"
     "expr L2 '@i'2:7..';'*2:17 = @i =[:=] @i + 1 ;*\n"
     "goto L3 'goto'3:3..'again'3:8 = goto again\n"},
    // Outside a function return takes no value: what follows is the next statement.
    {"return @x + 1",
     "return L1 'return'1:1..'return'1:1 = return\n"
     "expr L1 '@x'1:8..';'*1:13 = @x + 1 ;*\n"},
    {"create procedure p as return @x",
     "header L1 'p'1:18..'as'1:20\n"
     "return L1 'return'1:23..'return'1:23 = return\n"
     "expr L1 '@x'1:30..';'*1:30 = @x ;*\n"},
    {"create function f() returns int as return @x + 1",
     "header L1 'f'1:17..'int'1:29\n"
     "return L1 'return'1:36..';'*1:48 = return @x + 1 ;*\n"},
    // Blocks: children in order, each ending at ";" or at the block's end.
    {"begin\n  begin\n    @a = 1\n  end\n  @b = 2;\nend",
     "block L1 -..-\n"
     "  child: block L2 -..';'*4:3\n"
     "    child: expr L3 '@a'3:5..'end'4:3 = @a = 1 end\n"
     "  child: expr L5 '@b'5:3..';'5:9 = @b = 2 ;\n"},
    {"begin;\n  @a = 1;; end",
     "block L1 -..-\n"
     "  child: expr L2 '@a'2:3..';'2:9 = @a = 1 ;\n"},
    {"begin select 1 end; begin select 2 end",
     "block L1 -..-\n"
     "  child: select L1 'select'1:7..';'*1:14 sql = select 1 ;*\n"
     "block L1 -..-\n"
     "  child: select L1 'select'1:27..';'*1:34 sql = select 2 ;*\n"},
    // A parenthesised group holds one statement, optionally closed by ";" or end.
    {"set @a = (1;)", "expr L1 '@a'1:5..';'*1:10 = @a =[:=] (1 ;) ;*\n"},
    {"set @a = (1 end)", "expr L1 '@a'1:5..';'*1:10 = @a =[:=] (1 end) ;*\n"},
};

TEST(ParseProgram, BuildsTheFrameOfEachStatement) {
    for (const TreeCase& c : kFrameCases) {
        SCOPED_TRACE(c.source);
        ParsedProgram parsed(c.source);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.tree(), c.tree);
    }
}

TEST(ParseProgram, AProcedureNameEndsTheStatementBeforeIt) {
    ParsedProgram parsed("@a = 1 p 2\nselect p from t", LexContext{&kOneProcedure});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.tree(),
              "expr L1 '@a'1:1..';'*1:6 = @a = 1 ;*\n"
              "expr L1 'p'1:8..';'*1:10 = p 2 ;*\n"
              "select L2 'select'2:1..';'*2:15 sql = select p from t ;*\n");
    // Inside SQL the name is a plain word.
    const Tstatement_rec* first = findToken(*parsed.program, "p");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->token_kind, TokenKind::ProcedureCall);
    const Tnode_rec* select = parsed.program->first_node->next->next;
    EXPECT_EQ(select->first_token->next->text, "p");
    EXPECT_EQ(select->first_token->next->token_kind, TokenKind::Identifier);
}

// A label after an SQL statement marks the next statement; inside parentheses it is a word.
TEST(ParseProgram, InSqlALabelEndsTheStatementUnlessInParentheses) {
    ParsedProgram parsed(
        "select f(a:b) from t where exists (select 1)\nlater:\nupdate t set a = 1\n"
        "again: exec p 1\nfin: goto later");
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.tree(),
              "select L1 'select'1:1..';'*1:35 sql = select f(a : b) from t where exists "
              "({select}*) ;*\n"
              "  child: select L1 'select'1:36..';'*1:43 sql value = select 1 ;*\n"
              "label L2 'later'2:1..':'2:6 = later :\n"
              "command L3 'update'3:1..';'*3:18 cmd = update t set a = 1 ;*\n"
              "label L4 'again'4:1..':'4:6 = again :\n"
              "exec L4 'exec'4:8..';'*4:15 prc=p = exec p 1 ;*\n"
              "label L5 'fin'5:1..':'5:4 = fin :\n"
              "goto L5 'goto'5:6..'later'5:11 = goto later\n");
    // In SQL exists is a plain word too.
    const Tstatement_rec* f = findToken(*parsed.program, "f");
    const Tstatement_rec* exists = findToken(*parsed.program, "exists");
    const Tstatement_rec* later = findToken(*parsed.program, "later");
    ASSERT_TRUE(f && f->child && exists && later);
    EXPECT_EQ(f->child->text, "a");
    EXPECT_EQ(f->child->token_kind, TokenKind::Identifier);
    EXPECT_EQ(exists->token_kind, TokenKind::Identifier);
    EXPECT_EQ(later->token_kind, TokenKind::Label);
}

struct ErrorCase {
    const char* source;
    const char* error;
};

// Messages raised with the statement's node carry its place after the program's name; those
// raised for the entry only the name; a block's unended statement is a plain message.
const ErrorCase kFrameErrors[] = {
    {"begin end", "p_test 第1行7栏\r\n语法分析错误,关键字未解析:第1行7栏"},
    {"begin ; end", "p_test 第1行9栏\r\n语法分析错误,关键字未解析:第1行9栏"},
    {"end", "p_test 第1行\r\n语法分析错误,关键字未解析:第1行1栏"},
    {"select 1\n  else @a = 1", "p_test 第2行\r\n语法分析错误,关键字未解析:第2行3栏"},
    {"then", "p_test 第1行\r\n语法分析错误,关键字未解析:第1行1栏"},
    {"values (1)", "p_test 第1行\r\n语法分析错误,关键字未解析:第1行1栏"},
    {"for @a", "p_test 第1行\r\n语法分析错误,关键字未解析:第1行1栏"},
    // At the head of a parenthesised group only a select, a case or an expression may stand.
    {"set @a = (go)", "p_test 第1行5栏\r\n语法分析错误,关键字未解析:第1行11栏"},
    {"set @a = (\n  begin 1 end)", "p_test 第1行5栏\r\n语法分析错误,关键字未解析:第2行3栏"},
    {"(print 1)", "p_test 第1行1栏\r\n语法分析错误,关键字未解析:第1行2栏"},
    {"set @a = (if @b then 1)", "p_test 第1行5栏\r\n语法分析错误,关键字未解析:第1行11栏"},
    {"set @a = (when 1)", "p_test 第1行5栏\r\n语法分析错误,关键字未解析:第1行11栏"},
    {"set @a = (1; 2)", "p_test 第1行5栏\r\n语法分析错误:000016,第1行10栏"},
    {"select f(1, 2; 3)", "p_test 第1行1栏\r\n语法分析错误:000016,第1行8栏"},
    {"use", "p_test 第1行1栏\r\nuse语法错误:第1行1栏"},
    {"select 1\ngoto", "p_test 第2行1栏\r\ngoto语法错误:第2行1栏"},
    {"if", "p_test \r\n分析错误,分析遗漏导致循环!"},
    {"while", "p_test \r\n分析错误,分析遗漏导致循环!"},
    {"select 1; begin", "p_test \r\n分析错误,分析遗漏导致循环!"},
    {"begin\n  @a = 1", "p_test \r\nbegin主句缺少对应的end语句,第2行3栏"},
    {"begin\n  @a = 1;\n  @b = 2;", "p_test \r\nbegin主句缺少对应的end语句,第3行3栏"},
    {"begin @a = 1;;", "p_test \r\nbegin主句缺少对应的end语句,第1行7栏"},
    {"begin select 1 begin", "begin主句缺少对应的end语句,第1行16栏"},
    {"begin begin @a = 1", "p_test \r\nbegin主句缺少对应的end语句,第1行13栏"},
};

TEST(ParseProgram, FailsWithTheTextAndPlace) {
    for (const ErrorCase& c : kFrameErrors) {
        SCOPED_TRACE(c.source);
        ParsedProgram parsed(c.source);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.program->error_text, c.error);
    }
}

TEST(ParseProgram, DeepNestingFailsWithAPlaceInsteadOfExhaustingTheStack) {
    // The 1001st statement level is the 1001st begin, at column 6 * 1000 + 1.
    ParsedProgram blocks(repeat("begin ", 10000) + "set @a = 1 " + repeat("end ", 10000));
    EXPECT_EQ(blocks.error, "p_test \r\n语法分析错误,嵌套层次过深:第1行6001栏");
    // set, its expression and 999 groups: the last level reached starts at column 9 + 1000.
    ParsedProgram groups("set @a = " + repeat("(", 10000) + "1" + repeat(")", 10000));
    EXPECT_EQ(groups.error, "p_test \r\n语法分析错误,嵌套层次过深:第1行1009栏");
    // Each else goes one level down: the condition of the 1000th if, at 27 * 999 + 4.
    ParsedProgram elseIfs(repeat("if @a = 1 then @b = 1 else ", 3000) + "@b = 0");
    EXPECT_EQ(elseIfs.error, "p_test \r\n语法分析错误,嵌套层次过深:第1行26977栏");

    // A deep failure leaves no level counted: a program nested below the limit parses.
    ParsedProgram nested(repeat("begin ", 500) + "set @a = (((1))) " + repeat("end ", 500));
    EXPECT_EQ(nested.error, "");
    const Tnode_rec* innermost = nested.program->first_node;
    for (int level = 1; level < 500 && innermost; ++level) innermost = innermost->first_child;
    ASSERT_NE(innermost, nullptr);
    EXPECT_EQ(tree_dump::DumpRange(innermost->first_child), "@a =[:=] (((1))) ;*");
}

TEST(ParseProgram, CopiesTheParseKindIntoTheProgramKind) {
    ParsedProgram parsed("create function f(@x int) returns int as return @x");
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.program->program_kind, ProgramKind::Function);
    EXPECT_EQ(ParseKind, ProgramKind::PlainText);

    // A failed parse leaves the program kind of the last compile.
    parsed.reparse("create procedure p as\nbegin end");
    EXPECT_EQ(parsed.error, "p_test 第2行7栏\r\n语法分析错误,关键字未解析:第2行7栏");
    EXPECT_EQ(parsed.program->program_kind, ProgramKind::Function);
    EXPECT_EQ(ParseKind, ProgramKind::PlainText);

    parsed.reparse("create procedure p as select 1");
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.program->program_kind, ProgramKind::Procedure);

    // An empty text is a plain script, whatever the program was before.
    parsed.reparse("");
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.program->program_kind, ProgramKind::PlainText);
    EXPECT_EQ(parsed.program->first_node, nullptr);

    parsed.reparse("create procedure p as select 1");
    parsed.reparse(" -- only a comment");
    EXPECT_EQ(parsed.program->program_kind, ProgramKind::PlainText);

    parsed.reparse("select 1");
    EXPECT_EQ(parsed.program->program_kind, ProgramKind::PlainText);
    EXPECT_EQ(parsed.program->error_text, "");
}

TEST(ParseStatement, WithoutATokenOrOnlySemicolonsGivesNone) {
    ParsedProgram parsed(";;");
    Tnode_rec* node = NewNode(parsed.program, NodeKind::Expression);
    EXPECT_EQ(ParseStatement(parsed.program, node, nullptr, false, StatementContext::Statement,
                             nullptr, ""),
              nullptr);
    EXPECT_EQ(ParseStatement(parsed.program, node, parsed.program->tokens->next, false,
                             StatementContext::Statement, nullptr, ""),
              nullptr);
    EXPECT_EQ(node->first_token, nullptr);
    EXPECT_EQ(node->kind, NodeKind::Expression);
}

TEST(ParseBlock, ABeginThatEndsTheTextIsLeftAsItIs) {
    ParsedProgram parsed("begin");
    Tnode_rec* node = NewNode(parsed.program, NodeKind::Expression);
    Tstatement_rec* begin = parsed.program->tokens->next;
    EXPECT_EQ(ParseBlock(parsed.program, node, begin, nullptr), begin);
    EXPECT_EQ(node->kind, NodeKind::Expression);
    EXPECT_EQ(node->first_child, nullptr);
}

// Every counter as "label count" pairs, for comparing two snapshots in one message.
std::string countersText(const TLiveCounters& c) {
    std::string text;
    const std::pair<const char*, std::int32_t> counts[] = {
        {"str", c.str}, {"opr", c.opr},         {"num", c.num}, {"stt", c.stt},
        {"var", c.var}, {"value", c.value},     {"dat", c.dat}, {"mdl", c.mdl},
        {"if", c.if_},  {"while", c.while_},    {"cmd", c.cmd}, {"sql", c.sql},
        {"prc", c.prc}, {"sql_var", c.sql_var}, {"fun", c.fun}, {"mng", c.mng}};
    for (const auto& [label, count] : counts)
        text += std::string(label) + " " + std::to_string(count) + " ";
    return text;
}

// Records made before a failure belong to the program and go with its next release.
TEST(ParseProgram, RecordsOfAFailedParseGoWithTheRelease) {
    const std::string deep = repeat("begin select 1 ", 2000);
    for (const std::string& source :
         {std::string("begin select 1; exec p 1; if @a = 1 then begin"),
          std::string("while @i < 3 do begin set @r = case when @a then (select 1) end; "
                      "update t set a = 1; drop table #t end; select"),
          std::string("if exists (select 1) print 'y' else set @a = (1; 2)"), deep}) {
        SCOPED_TRACE(source.substr(0, 80));
        const TLiveCounters start = LiveCounters;
        {
            ParsedProgram parsed(source);
            EXPECT_NE(parsed.error, "");
            EXPECT_GT(LiveCounters.mdl, start.mdl);
            ReleaseCompiled(parsed.program);
            TLiveCounters expected = start;
            expected.fun += 1;  // the registry entry lives on
            EXPECT_EQ(countersText(LiveCounters), countersText(expected));
        }
        EXPECT_EQ(countersText(LiveCounters), countersText(start));
    }
}

}  // namespace
