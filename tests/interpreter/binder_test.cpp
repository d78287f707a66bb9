// Binding: compiled expressions by precedence, placeholders, cursors, labels, declarations
// and the errors of each, compared as prefix texts.
#include "interpreter/binder.h"

#include <gtest/gtest.h>

#include <string>

#include "interpreter/fun_rec.h"
#include "interpreter/lexer.h"
#include "interpreter/parser.h"
#include "interpreter/user_fun.h"
#include "tree_dump.h"
#include "value_dump.h"

namespace {

// The names the registry answers for: a few built-in functions and one procedure.
class KnownCallees final : public CalleeDirectory {
public:
    // Returns 1 for the five built-in function names, 2 for myproc and 0 for any other name; the
    // expression cases depend on it: char(65) becomes a call only because char answers 1 here, and
    // a 2 is why myproc dumps with a "!" after its name.
    int ClassifyCallee(const std::string& name) const override {
        if (name == "len" || name == "char" || name == "cast" || name == "dateadd" ||
            name == "convert")
            return 1;
        return name == "myproc" ? 2 : 0;
    }
    // No name counts as a known program in this directory, whatever the argument.
    bool IsKnownProgram(const std::string&) const override { return false; }
};

// The default directory of Bound; a test that passes nullptr instead shows how type words read
// when no registry answers.
const KnownCallees kCallees;

// A program text paired with the exact text bind() must return: the error text when a phase
// failed, else the dump of the last top-level value.
struct Case {
    const char* text;
    const char* expected;
};

// ThroughCheck stops after ValidateNodes, so the trimmed token ranges can be inspected before
// binding turns them into compiled records.
enum class Phases { ThroughCheck, ThroughBinding };

// A program taken through lexing, parsing, the tree check and (normally) binding; a failure
// of any phase is kept as the error text.
class Bound {
public:
    // Runs lex, parse, check and (by default) bind in that order; the first exception stops the
    // later phases and its what() becomes error. The program stays owned by entry in every case,
    // so a test can still inspect the half-built tree. A null callees pointer is passed through
    // unchanged, and the binder gets no SQL preparer.
    explicit Bound(const std::string& text, const CalleeDirectory* callees = &kCallees,
                   Phases phases = Phases::ThroughBinding) {
        // The name "t" opens most error texts below, as in "t 第2行5栏\r\n...".
        entry.name = "t";
        entry.program = CreateUserFun(text, &entry, nullptr);
        try {
            LexProgram(program(), LexContext{callees, TextKind::Program});
            ParseProgram(program());
            ValidateNodes(program());
            if (phases == Phases::ThroughBinding)
                BindNodes(program(), program()->first_node, BindContext{callees, nullptr});
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Sets the global ParseKind back to PlainText after every run, after a failure as well, so
        // no case begins with a kind left over from the one before.
        ParseKind = ProgramKind::PlainText;
    }
    // Not copyable: entry owns the program through a smart pointer, and node() and lastNode() hand
    // out raw pointers into it.
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

    Tuser_fun* program() { return entry.program.get(); }

    // Follows next from the first top-level statement index times; index 0 is the first statement,
    // and a chain that is too short gives null. In kCursorProgram, node(1) is the cursor
    // declaration and node(3) the fetch.
    Tnode_rec* node(int index) {
        Tnode_rec* n = program()->first_node;
        for (; n && index > 0; --index) n = n->next;
        return n;
    }

    // Null for a program with no top-level statement; otherwise the end of the next chain.
    Tnode_rec* lastNode() {
        Tnode_rec* n = program()->first_node;
        while (n && n->next) n = n->next;
        return n;
    }

    // The error text, else the value of the last top-level statement (of an if or while,
    // its condition).
    std::string result() {
        // A recorded error takes precedence over any partly bound tree.
        if (!error.empty()) return error;
        Tnode_rec* last = lastNode();
        if (!last) return "(no node)";
        // An if or while has no value of its own, so its condition stands in for it; a while's
        // last statement is compared with its condition, e.g. "<(@x,10)".
        if (last->kind == NodeKind::If) last = last->branch->condition;
        if (last->kind == NodeKind::While) last = last->loop->condition;
        // A statement that compiled to no record, such as a cursor declaration, dumps as "(none)"
        // in the cases below.
        return test_dump::dumpValue(last->compiled);
    }

    Tfun_rec entry;
    std::string error;
};

// The shorthand of most cases: the default directory, all phases, and the result text.
std::string bind(const std::string& text) {
    Bound bound(text);
    return bound.result();
}

// Joins the names of a next chain with single spaces, in chain order; a null chain gives an empty
// string.
std::string variableNames(const Tvar_rec* chain) {
    std::string names;
    for (const Tvar_rec* v = chain; v; v = v->next) names += (names.empty() ? "" : " ") + v->name;
    return names;
}

// Each expectation is traced with its program text, so a mismatch names the case that failed.
void expectCases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->text);
        EXPECT_EQ(bind(c->text), c->expected);
    }
}

// Deduces N from the array, so a case list needs no separate count.
template <std::size_t N>
void expectCases(const Case (&cases)[N]) {
    expectCases(cases, cases + N);
}

// Each range loses leading and trailing keywords, ";" and empty groups, and its chain ends
// there; SQL statements keep theirs whole.
TEST(ValidateNodes, TrimsRangesAndCutsTheirChains) {
    // A range loses the statement keyword and its ";": "set @a = 1;" leaves "@a =[:=] 1", and
    // "return;" leaves nothing, dumped as "-". The dangling "()" is dropped while "+" remains.
    const Case cases[] = {
        {"declare @a int;\nset @a = 1;", "@a =[:=] 1"},
        {"declare @a int;\nset @a = 1 + ();", "@a =[:=] 1 +"},
        {"declare @a int;\nif @a = 1 then set @a = 2", "@a = 1"},
        {"return;", "-"},
        {"select a from t;", "select a from t ;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Stops before binding, so the range still holds tokens rather than a compiled record.
        Bound checked(c.text, &kCallees, Phases::ThroughCheck);
        ASSERT_EQ(checked.error, "");
        Tnode_rec* node = checked.lastNode();
        if (node->kind == NodeKind::If) node = node->branch->condition;
        EXPECT_EQ(tree_dump::DumpRange(node), c.expected);
        // The chain ends are only checked on trimmed ranges: a return has no first token, and a
        // select keeps its tokens whole.
        if (!node->first_token || node->kind == NodeKind::Select) continue;
        EXPECT_EQ(node->first_token->expr_prior, nullptr);
        EXPECT_EQ(node->last_token->expr_next, nullptr);
    }
}

// Builds the tree by hand: a block whose only child has neither tokens nor children, which no
// parse of text produces.
TEST(ValidateNodes, ANodeWithoutTokensOrChildrenIsIncomplete) {
    Tfun_rec entry;
    entry.program = CreateUserFun("", &entry, nullptr);
    Tuser_fun* program = entry.program.get();
    // Nodes are made through the program, so entry frees them when the test ends.
    Tnode_rec* block = NewNode(program, NodeKind::Block);
    block->first_child = NewNode(program, NodeKind::Expression);
    block->first_child->line = 3;
    program->first_node = block;
    try {
        ValidateNodes(program);
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        // The reported line is the child's, 3, not the block's; the text uses a full-width comma.
        EXPECT_STREQ(e.what(), "语句不完整，行:3");
    }
}

// Within one level operators reduce left to right: "8 / 2 * 2" gives "*(/(8,2),2)", because "/"
// and "*" share a level and the "/" comes first.
TEST(CompileExpression, ReducesTighterLevelsFirstAndLeftToRightWithinOne) {
    const Case cases[] = {
        {"declare @a int, @b int;\nset @a = @b * 2 + 1", ":=(@a,+(*(@b,2),1))"},
        {"1 + 2 * 3", "+(1,*(2,3))"},
        {"2 * 3 + 4 * 5", "+(*(2,3),*(4,5))"},
        {"8 / 2 / 2", "/(/(8,2),2)"},
        {"8 / 2 * 2", "*(/(8,2),2)"},
        {"8 - 2 + 1", "+(-(8,2),1)"},
        {"8 + 2 - 1", "-(+(8,2),1)"},
        {"1 - 2 + 3 - 4 * 5 / 6", "-(+(-(1,2),3),/(*(4,5),6))"},
        {"declare @a int, @b int;\n@a = 1 or @b = 2 or @a = 3 or @b <> 4",
         "or(or(or(=(@a,1),=(@b,2)),=(@a,3)),<>(@b,4))"},
        // Each comparison has a level of its own: "=" before "<", ">=" before "=".
        {"declare @a int, @b int, @c int;\n@a = @b < @c", "<(=(@a,@b),@c)"},
        {"declare @a int, @b int, @c int;\n@a = @b >= @c", "=(@a,>=(@b,@c))"},
        {"declare @a int, @b int, @c int;\n@a > @b <> @c", ">(@a,<>(@b,@c))"},
        {"declare @a int, @b int, @c int;\n@a <= @b > @c", ">(<=(@a,@b),@c)"},
        {"declare @a int;\n@a + 1 > 2 * 3", ">(+(@a,1),*(2,3))"},
        {"declare @a int, @b int;\n@a = 1 or @b = 2 and @a = 3",
         "or(=(@a,1),and(=(@b,2),=(@a,3)))"},
        {"declare @a int, @b int;\n@a = 1 and @b = 2 or @a = 3",
         "or(and(=(@a,1),=(@b,2)),=(@a,3))"},
        {"(1 + 2) * 3", "*((+(1,2)),3)"},
        {"((1 + 2))", "((+(1,2)))"},
        {"2 * ((1 + 2) - (3))", "*(2,(-((+(1,2)),(3))))"},
        // The lexer writes a unary minus as a product with -1.
        {"declare @a int;\nset @a = -@a", ":=(@a,*(-1,@a))"},
        {"declare @a int;\nset @a = 1, 2", ",(:=(@a,1),2)"},
        {"declare @a int;\nset @a = @a + 1 = 2", ":=(@a,=(+(@a,1),2))"},
    };
    expectCases(cases);
}

// between takes three operands, and "not" wraps the whole comparison after it, so "not @x between
// 1 and 10" gives "not(between(@x,1,10))".
TEST(CompileExpression, NotBetweenAndTheWordOperators) {
    const Case cases[] = {
        {"declare @x int, @y int;\nif not @x = 1 and @y in (1, 2) print 1",
         "and(not(=(@x,1)),in(@y,(,(1,2))))"},
        {"declare @a int, @b int;\nif not @a = @b print 1", "not(=(@a,@b))"},
        {"declare @x int;\nif @x between 1 and 10 print 1", "between(@x,1,10)"},
        {"declare @x int;\nif @x between 1 + 1 and 2 * 5 print 1", "between(@x,+(1,1),*(2,5))"},
        {"declare @x int;\nif @x between 1 and 10 and @x <> 5 print 1",
         "and(between(@x,1,10),<>(@x,5))"},
        {"declare @x int;\nif not @x between 1 and 10 print 1", "not(between(@x,1,10))"},
        // A run of "not" is reduced from the inside out.
        {"declare @x int;\nif not not @x = 1 print 1", "not(not(=(@x,1)))"},
        {"declare @x int;\nif @x = 1 and not not not @x = 2 print 1",
         "and(=(@x,1),not(not(not(=(@x,2)))))"},
        {"declare @x int;\nif not @x = 1 or not not @x = 2 print 1",
         "or(not(=(@x,1)),not(not(=(@x,2))))"},
        {"declare @x int;\nif @x is null print 1", "is(@x,null)"},
        {"declare @x int;\nif @x is not null print 1", "is not(@x,null)"},
        {"declare @x int;\nif @x in (1) or @x not in (3, 4) print 1",
         "or(in(@x,(1)),not in(@x,(,(3,4))))"},
        {"declare @s varchar(9);\nif @s like 'a' and @s not like 'b' print 1",
         "and(like(@s,'a'),not like(@s,'b'))"},
        {"declare @x int;\nwhile @x < 10 set @x = @x + 1", "<(@x,10)"},
    };
    expectCases(cases);
}

// An argument list is a left-nested "," chain: (1, 2, 3) gives ",(,(1,2),3)". Type words dump as
// name[size,scale], e.g. money as numeric[38,4] and int as integer[0,0].
TEST(CompileExpression, CallsGroupsAndTypeWords) {
    const Case cases[] = {
        {"declare @a int;\nlen(@a, 3)", "len(,(@a,3))"},
        {"declare @a int;\nset @a = len()", ":=(@a,len())"},
        {"declare @a int;\nset @a = f()", ":=(@a,f())"},
        {"declare @a int;\nset @a = len(len(@a) + 1)", ":=(@a,len(+(len(@a),1)))"},
        {"declare @a int;\nset @a = len(@a) * len(@a, 2)", ":=(@a,*(len(@a),len(,(@a,2))))"},
        // A type word that names a function is a call, except as the operand of a list.
        {"declare @s char(1);\nset @s = char(65)", ":=(@s,char(65))"},
        {"char(65)", "char(65)"},
        {"declare @s varchar(20), @a int;\nset @s = cast(@a as varchar(10))",
         ":=(@s,cast(,(@a,varchar[10,0])))"},
        {"declare @s varchar(20), @a int;\nset @s = cast(@a as numeric(12, 3))",
         ":=(@s,cast(,(@a,numeric[12,3])))"},
        {"declare @s varchar(20), @d datetime;\nset @s = convert(varchar(10), @d, 120)",
         ":=(@s,convert(,(,(varchar[10,0],@d),120)))"},
        {"declare @s varchar(20);\nset @s = len(char(65), 1)", ":=(@s,len(,(char[65,0],1)))"},
        {"declare @d datetime;\nset @d = dateadd(day, 1, @d)", ":=(@d,dateadd(,(,(day,1),@d)))"},
        {"declare @s varchar(20);\nset @s = int", ":=(@s,integer[0,0])"},
        {"money", "numeric[38,4]"},
        {"day", "day"},
        {"declare @a int;\nmyproc(@a, 1)", "myproc!(,(@a,1))"},
        {"declare @a int;\nset @a = (1, 2, 3)", ":=(@a,(,(,(1,2),3)))"},
        {"declare @a int;\nset @a = ((1, 2), (3, 4))", ":=(@a,(,((,(1,2)),(,(3,4)))))"},
        {"'x'", "'x'"},
        {"null", "null"},
        {"1.5", "1.5"},
    };
    expectCases(cases);
}

// With no directory char answers nothing, so char(65) is read as a type of size 65.
TEST(CompileExpression, WithoutARegistryTypeWordsStayTypes) {
    Bound bound("declare @s char(1);\nset @s = char(65)", nullptr);
    EXPECT_EQ(bound.result(), ":=(@s,char[65,0])");
}

// A bare return has an empty range, so the statement keeps no compiled record.
TEST(CompileExpression, NothingToCompileGivesNoRecord) {
    Bound bound("return");
    ASSERT_EQ(bound.error, "");
    EXPECT_EQ(bound.lastNode()->kind, NodeKind::Return);
    EXPECT_EQ(bound.lastNode()->compiled, nullptr);
    // Calling CompileExpression on that node directly, with null arguments and an empty context,
    // gives null as well.
    EXPECT_EQ(CompileExpression(bound.program(), bound.lastNode(), nullptr, nullptr, BindContext{}),
              nullptr);
}

// A select, exists or case inside an expression leaves its statement's child list for the
// record that uses it.
TEST(CompileExpression, PlaceholdersBecomeSubSelectOperands) {
    // After binding, the statement that held the select, case or exists node has an empty child
    // list: the node has moved into the operand that uses it.
    const Case cases[] = {
        {"declare @a int;\nset @a = (select count(*) from t)", ":=(@a,({select}))"},
        {"declare @a int;\nset @a = (select count(*) from t) + 1", ":=(@a,+(({select}),1))"},
        {"declare @a int, @b int;\nset @a = case @b when 1 then 10 else 20 end", ":=(@a,{case})"},
        {"declare @a int;\nif exists (select 1 from t) set @a = 1", "{exists}"},
        {"declare @a int;\nif @a = 1 and exists (select 1 from t) set @a = 2",
         "and(=(@a,1),{exists})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bound bound(c.text);
        EXPECT_EQ(bound.result(), c.expected);
        Tnode_rec* statement = bound.lastNode();
        if (statement->kind == NodeKind::If) statement = statement->branch->condition;
        EXPECT_EQ(statement->first_child, nullptr);
    }
}

// Only the select used by the set is bound; the select inside its "in (...)" stays unbound.
TEST(CompileExpression, TheSelectOfASetIsBoundButNotItsSubQueries) {
    Bound bound("declare @a int;\nset @a = (select count(*) from t where x in (select y from u))");
    ASSERT_EQ(bound.error, "");
    // operands[1] of ":=" is the parenthesised group; its first operand wraps the sub-select
    // operand.
    const Tvalue_rec* group = bound.lastNode()->compiled->operands[1].subtree;
    ASSERT_NE(group, nullptr);
    const Tnode_rec* select = group->operands[0].subtree->operands[0].sub_select;
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->kind, NodeKind::Select);
    EXPECT_TRUE(select->bound);
    ASSERT_NE(select->first_child, nullptr);
    EXPECT_FALSE(select->first_child->bound);
}

// The first place names where the statement's range begins, the second the token at fault: in "set
// @b = @a +" the range starts at column 5, and the "+" that lacks a right operand sits at column
// 13. An unknown type word is reported without the "t" prefix.
TEST(CompileExpression, FailuresNameTheTokenAndItsPlace) {
    const Case cases[] = {
        {"declare @a int, @b int;\nset @b = @a +", "t 第2行5栏\r\n右边缺少运算值:第2行13栏"},
        {"declare @a int;\nset @a = 2 * 3 -", "t 第2行5栏\r\n右边缺少运算值:第2行16栏"},
        // Labels end at ":", so the rest is a statement beginning with "=".
        {"declare @a int;\n@a:= 1", "t 第2行4栏\r\n左边缺少运算值:第2行4栏"},
        {"declare @a int;\nset @a = (, 1)", "t 第2行5栏\r\n左边缺少运算值:第2行11栏"},
        {"declare @a int;\nset @a = * 2", "t 第2行5栏\r\n无效的字符:= 第2行8栏"},
        {"declare @x int;\nif (@x between 1 and 10) print 1",
         "t 第2行4栏\r\nbetween语法错误:第2行8栏"},
        {"declare @x int;\nif @x between 1 or 10 print 1",
         "t 第2行4栏\r\nbetween语法错误:第2行7栏"},
        {"declare @x int;\nif @x between 1 and print 1", "t 第2行4栏\r\nbetween语法错误:第2行7栏"},
        {"declare @x int;\nset @x = @x between 1", "t 第2行5栏\r\nbetween语法错误:第2行13栏"},
        {"set @q = 1", "t 第1行5栏\r\n变量未定义:@q 第1行5栏"},
        {"declare @a int;\nset @a = len(@a, @zz)", "t 第2行5栏\r\n变量未定义:@zz 第2行18栏"},
        {"declare @a int;\nset @a = () + 1", "t 第2行5栏\r\n无效的字符:( 第2行10栏"},
        // An empty group that ends the range is trimmed off before compiling.
        {"declare @a int;\nset @a = 1 + ()", "t 第2行5栏\r\n右边缺少运算值:第2行12栏"},
        {"declare @x int;\nif not not print 1", "t 第2行4栏\r\n右边缺少运算值:第2行8栏"},
        {"declare @a int;\nset @a = @a @a", "t 第2行5栏\r\n语法错误:第2行10栏"},
        {"declare @a int;\nset @a = (1 2)", "t 第2行5栏\r\n语法错误:第2行11栏"},
        {"declare @a int;\n@a 1", "t 第2行1栏\r\n语法错误:第2行1栏"},
        {"declare @a int;\nset @a = 1 + boolean", "未知的变量类型:boolean 在 第2行14栏"},
    };
    expectCases(cases);
}

// A failed compile frees its records at once, also those of the groups around the failure.
TEST(CompileExpression, AFailureFreesEveryRecordMade) {
    // registeredCount of 0 after each failure shows that no record outlives the failed compile,
    // even when the failure sits inside a group or after a sub-select.
    const char* texts[] = {
        "declare @a int;\nset @a = 1 + (2 * @missing)",
        "declare @a int;\nset @a = len(1, (2 + 3) * @missing)",
        "declare @a int;\nset @a = (1 + 2) * boolean",
        "declare @a int;\nset @a = (select count(*) from t) + @missing",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Bound bound(text);
        EXPECT_NE(bound.error, "");
        EXPECT_EQ(bound.program()->values.registeredCount(), 0);
    }
}

// Six top-level statements: node 0 declares @id and @name, node 1 the cursor, and nodes 2 to 5
// open, fetch, close and deallocate it.
const char* const kCursorProgram =
    "declare @id int, @name varchar(10);\n"
    "declare c cursor for select id, name from t;\n"
    "open c;\n"
    "fetch next from c into @id, @name;\n"
    "close c;\n"
    "deallocate c";

// A cursor variable starts with cursor_state 0, unlike the -1 of a plain variable, and points at
// its bound select. Each cursor statement compiles to "none(c)", whose operand is that same
// variable record.
TEST(CursorStatements, NameTheirCursorVariable) {
    Bound bound(kCursorProgram);
    ASSERT_EQ(bound.error, "");
    const Tvar_rec* cursor = bound.node(1)->variables;
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->type_code, TypeCode::Cursor);
    EXPECT_EQ(cursor->cursor_state, 0);
    ASSERT_NE(cursor->cursor_node, nullptr);
    EXPECT_TRUE(cursor->cursor_node->bound);
    for (int index = 2; index <= 5; ++index) {
        const Tnode_rec* statement = bound.node(index);
        SCOPED_TRACE(tree_dump::kindName(statement->kind));
        EXPECT_EQ(test_dump::dumpValue(statement->compiled), "none(c)");
        EXPECT_EQ(statement->compiled->operands[0].variable, cursor);
    }
}

// The into list is chained in reverse: the first entry is @name, with ordinal 0, and its successor
// @id. Each entry points at the declared variable record.
TEST(CursorStatements, FetchIntoListRunsLastFirst) {
    Bound bound(kCursorProgram);
    ASSERT_EQ(bound.error, "");
    const Tsql_var* first = bound.node(3)->arguments;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->next, nullptr);
    const Tvar_rec* id = bound.node(0)->variables;
    EXPECT_EQ(first->name, "@name");
    EXPECT_EQ(first->variable, id->next);
    EXPECT_EQ(first->ordinal, 0);
    EXPECT_EQ(first->next->name, "@id");
    EXPECT_EQ(first->next->variable, id);
    // The cursor statements keep no argument lists of their own.
    EXPECT_EQ(bound.node(2)->arguments, nullptr);
}

// Without into, the fetch gets no argument list; into a procedure parameter, the entry points at
// the parameter record. The fetch is the second statement inside the procedure's body block.
TEST(CursorStatements, FetchWithoutIntoAndIntoAParameter) {
    Bound plain("declare c cursor for select a from t;\nfetch next from c");
    ASSERT_EQ(plain.error, "");
    EXPECT_EQ(plain.result(), "none(c)");
    EXPECT_EQ(plain.lastNode()->arguments, nullptr);

    Bound parameter(
        "create procedure p(@x int out) as\nbegin\n"
        "declare c cursor for select a from t;\nfetch next from c into @x\nend");
    ASSERT_EQ(parameter.error, "");
    const Tnode_rec* fetch = parameter.lastNode()->first_child->next;
    ASSERT_EQ(fetch->kind, NodeKind::Fetch);
    ASSERT_NE(fetch->arguments, nullptr);
    EXPECT_EQ(fetch->arguments->variable, parameter.program()->parameters);
}

TEST(CursorStatements, FailuresNameTheTokenAndItsPlace) {
    const Case cases[] = {
        {"declare @a int;\nopen c", "t 第2行6栏\r\n游标未定义:c 第2行6栏"},
        {"open c;\ndeclare c cursor for select a from t", "t 第1行6栏\r\n游标未定义:c 第1行6栏"},
        {"declare @c int;\nclose @c", "t 第2行7栏\r\n游标未定义:@c 第2行7栏"},
        {"deallocate c", "t 第1行12栏\r\n游标未定义:c 第1行12栏"},
        {"declare c cursor for select 1 from t;\ndeclare @a int;\nfetch c into @a",
         "t 第3行7栏\r\n游标未定义:c 第3行7栏"},
        {"declare c cursor for select 1 from t;\nfetch next c",
         "t 第2行7栏\r\n游标未定义:next 第2行7栏"},
        {"declare c cursor for select 1 from t;\nfetch next from k into @a",
         "t 第2行7栏\r\n游标未定义:k 第2行17栏"},
        // A datepart word is no name: the fetch names no cursor at all.
        {"declare c cursor for select 1 from t;\nfetch next from d",
         "t 第2行7栏\r\n游标未定义:next 第2行7栏"},
        {"declare c cursor for select 1 from t;\nfetch next from c into @zz",
         "t 第2行7栏\r\n变量未定义:@zz 第2行24栏"},
        {"declare c cursor for select 1 from t;\nfetch next from c into 5",
         "t 第2行7栏\r\nfetch语法错误:next 第2行7栏"},
    };
    expectCases(cases);
}

// The label may come before or after the goto and may sit inside a block, an if branch or a while
// body. When the goto is the first statement, node(0) is used instead of the last node.
TEST(Goto, FindsItsLabelAnywhereInTheProgram) {
    const Case cases[] = {
        {"begin\nhere:\nend\ngoto here", "here"},
        {"goto later;\nprint 1;\nlater:\nprint 2", "later"},
        {"declare @x int;\nif @x = 1 begin\nb:\nend else begin\nc:\nend;\ngoto c", "c"},
        {"declare @x int;\nwhile @x < 3 begin\nb:\nset @x = @x + 1\nend;\ngoto b", "b"},
        {"a:\nbegin\nb:\nend\ngoto b", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bound bound(c.text);
        ASSERT_EQ(bound.error, "");
        Tnode_rec* jump = bound.lastNode();
        if (jump->kind != NodeKind::Goto) jump = bound.node(0);
        ASSERT_EQ(jump->kind, NodeKind::Goto);
        ASSERT_NE(jump->compiled, nullptr);
        EXPECT_EQ(test_dump::dumpValue(jump->compiled), "goto({label})");
        // The goto's operand points at the label's node, whose first token is the label name
        // without its ":".
        EXPECT_EQ(jump->compiled->operands[0].sub_select->first_token->text, c.expected);
    }
}

// The place is that of the label token: "  goto there" puts "there" at column 8.
TEST(Goto, AnUnknownLabelFails) {
    EXPECT_EQ(bind("goto nowhere"), "t 第1行6栏\r\n未找到定义的标签:nowhere 位置：第1行6栏");
    EXPECT_EQ(bind("here:\nprint 1;\n  goto there"),
              "t 第3行8栏\r\n未找到定义的标签:there 位置：第3行8栏");
}

// Variables from declare, var and cursor declarations are appended to a single program chain in
// text order. A quoted default is stored without its quotes, and a declaration with no default has
// default type Var.
TEST(DeclareVariables, AppendsEachDeclarationInOrderWithItsDefaults) {
    Bound bound(
        "declare @s varchar(20) = 'x', @n numeric(10,2);\nvar @a, @b : integer;\n"
        "declare c cursor for select a from t");
    ASSERT_EQ(bound.error, "");
    EXPECT_EQ(variableNames(bound.program()->variables), "@s @n @a @b c");
    const Tvar_rec* s = bound.program()->variables;
    EXPECT_EQ(s->default_text, "x");
    EXPECT_EQ(s->default_type, TypeCode::Char);
    EXPECT_EQ(s->next->default_type, TypeCode::Var);
    EXPECT_EQ(s->cursor_state, -1);
    for (int index = 0; index < 3; ++index) EXPECT_TRUE(bound.node(index)->bound);
}

// A duplicate name is reported with its line only, also when it repeats a procedure parameter.
TEST(DeclareVariables, ADuplicatedNameFails) {
    const Case cases[] = {
        {"declare @a int;\ndeclare @a int", "t 第2行\r\n重复定义变量:@a"},
        {"declare @a int, @a varchar(2);", "t 第1行\r\n重复定义变量:@a"},
        {"declare @a int;\nvar @b, @a : integer", "t 第2行\r\n重复定义变量:@a"},
        {"create procedure p(@a int) as\nbegin\ndeclare @a int;\nend",
         "t 第3行\r\n重复定义变量:@a"},
        // Names compare exactly; the lexer has lower-cased both.
        {"declare @A int;\ndeclare @a int", "t 第2行\r\n重复定义变量:@a"},
    };
    expectCases(cases);
    // Cursors are checked when their declare statement runs, not here.
    EXPECT_EQ(bind("declare c cursor for select 1 from t;\ndeclare c cursor for select 2 from t"),
              "(none)");
}

// out and output both set out_flag to 1. Parameters have their own chain, so the variables chain
// stays empty.
TEST(DeclareParameters, HandsTheHeaderParametersToTheProgram) {
    Bound bound(
        "create procedure p(@a int = 5, @b varchar(10) out, @c int output) as\n"
        "begin\nset @b = @a + @c\nend");
    ASSERT_EQ(bound.error, "");
    const Tvar_rec* a = bound.program()->parameters;
    EXPECT_EQ(variableNames(a), "@a @b @c");
    EXPECT_EQ(a->out_flag, 0);
    EXPECT_EQ(a->default_text, "5");
    EXPECT_EQ(a->next->out_flag, 1);
    EXPECT_EQ(a->next->next->out_flag, 1);
    EXPECT_EQ(bound.program()->variables, nullptr);
    EXPECT_TRUE(bound.node(0)->bound);
    EXPECT_EQ(test_dump::dumpValue(bound.lastNode()->first_child->compiled), ":=(@b,+(@a,@c))");
}

// The function body finds @x among the parameters, with no declare of its own.
TEST(DeclareParameters, AFunctionBodyUsesItsParameters) {
    Bound bound("create function f(@x int) returns int as\nbegin\nreturn @x * 2\nend");
    ASSERT_EQ(bound.error, "");
    EXPECT_EQ(variableNames(bound.program()->parameters), "@x");
    EXPECT_EQ(test_dump::dumpValue(bound.lastNode()->first_child->compiled), "*(@x,2)");
}

// The bound flag is set on the if, its condition and both branches, and on the while's condition
// and body, not only on top-level statements.
TEST(BindNodes, SetsTheBoundFlagOfEveryNodeItWalks) {
    Bound bound(
        "declare @x int;\nif @x = 1 begin\nset @x = 2\nend else\nset @x = 3;\n"
        "while @x < 3 set @x = @x + 1");
    ASSERT_EQ(bound.error, "");
    const Tnode_rec* branch = bound.node(1);
    EXPECT_TRUE(branch->bound);
    EXPECT_TRUE(branch->branch->condition->bound);
    EXPECT_TRUE(branch->branch->then_node->bound);
    EXPECT_TRUE(branch->branch->else_node->bound);
    EXPECT_EQ(test_dump::dumpValue(branch->branch->else_node->compiled), ":=(@x,3)");
    const Tnode_rec* loop = bound.node(2);
    EXPECT_TRUE(loop->loop->condition->bound);
    EXPECT_TRUE(loop->loop->body->bound);
    EXPECT_EQ(test_dump::dumpValue(loop->loop->body->compiled), ":=(@x,+(@x,1))");
}

}  // namespace
