// Type names, the casts that write variables into SQL, the copy of output parameters, and the
// declaring statements: var, declare, procedure and function headers with their parameters.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/assign.h"
#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/lexer.h"
#include "interpreter/live_counters.h"
#include "interpreter/parser.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "platform/fb/connection.h"

namespace {

// The exception's text, or "(no error)".
template <typename F>
std::string errorOf(F&& action) {
    // Only InterpreterError is turned into text. Any other exception escapes and fails the test as
    // an uncaught exception.
    try {
        action();
    } catch (const InterpreterError& e) {
        return e.what();
    }
    return "(no error)";
}

// The first token of a lexed text.
Tstatement_rec* lexFirst(Tuser_fun& program) {
    // The lexer's list starts with a head record ahead of the first real token, so the token
    // wanted is head->next; a null head gives null.
    Tstatement_rec* head = LexProgram(&program, LexContext{});
    return head ? head->next : nullptr;
}

// ---- type names ----

struct TypeCase {
    const char* source;
    std::uint8_t type;
    std::int32_t length;
    std::int32_t scale;
};

// Defaults without a group: char, nchar, bit, varchar and nvarchar get length 1; numeric and
// decimal get 38,6; money gets 38,4; bool gets length 1. Integer, float, datetime, array, cursor
// and blob get length 0.
const TypeCase kTypeCases[] = {
    {"char", TypeCode::Char, 1, 0},
    {"nchar", TypeCode::Char, 1, 0},
    {"bit", TypeCode::Char, 1, 0},  // a one-letter char, not a bool
    {"char(10)", TypeCode::Char, 10, 0},
    {"nchar(5)", TypeCode::Char, 5, 0},
    {"bit(3)", TypeCode::Char, 3, 0},
    {"varchar", TypeCode::Varchar, 1, 0},
    {"nvarchar", TypeCode::Varchar, 1, 0},
    {"varchar(20)", TypeCode::Varchar, 20, 0},
    {"nvarchar (4000)", TypeCode::Varchar, 4000, 0},
    {"varchar(1)", TypeCode::Varchar, 1, 0},
    {"varchar(32765)", TypeCode::Varchar, 32765, 0},
    {"numeric", TypeCode::Numeric, 38, 6},
    {"decimal", TypeCode::Numeric, 38, 6},
    {"money", TypeCode::Numeric, 38, 4},
    {"numeric(10,2)", TypeCode::Numeric, 10, 2},
    {"decimal(18, 0)", TypeCode::Numeric, 18, 0},
    {"money(19,4)", TypeCode::Numeric, 19, 4},
    {"numeric(1,0)", TypeCode::Numeric, 1, 0},
    {"numeric(1,1)", TypeCode::Numeric, 1, 1},
    {"numeric(38,38)", TypeCode::Numeric, 38, 38},
    {"numeric(10,2,7)", TypeCode::Numeric, 10, 2},  // what follows the scale is not read
    {"int", TypeCode::Integer, 0, 0},
    {"integer", TypeCode::Integer, 0, 0},
    {"int(5)", TypeCode::Integer, 0, 0},  // the group of other types is ignored
    {"float", TypeCode::Float, 0, 0},
    {"real", TypeCode::Float, 0, 0},
    {"float(53)", TypeCode::Float, 0, 0},
    {"bool", TypeCode::Bool, 1, 0},
    {"date", TypeCode::Datetime, 0, 0},
    {"smalldatetime", TypeCode::Datetime, 0, 0},
    {"datetime", TypeCode::Datetime, 0, 0},
    {"datetime(3)", TypeCode::Datetime, 0, 0},
    {"timestamp", TypeCode::Datetime, 0, 0},
    {"array", TypeCode::Array, 0, 0},
    {"cursor", TypeCode::Cursor, 0, 0},
    {"text", TypeCode::Blob, 0, 0},
    {"image", TypeCode::Blob, 0, 0},
    {"blob", TypeCode::Blob, 0, 0},
};

// out.text starts as "stale" to show that a type word clears the text. It also checks that the
// token kind is set to Identifier on every type.
TEST(ParseTypeName, GivesTheTypeOfEveryTypeWord) {
    for (const TypeCase& c : kTypeCases) {
        SCOPED_TRACE(c.source);
        Tuser_fun program(c.source);
        Tdata_rec out;
        out.text = "stale";
        ParseTypeName(lexFirst(program), false, out);
        EXPECT_EQ(out.type_code, c.type);
        EXPECT_EQ(out.length, c.length);
        EXPECT_EQ(out.scale, c.scale);
        EXPECT_EQ(out.token_kind, TokenKind::Identifier);
        EXPECT_EQ(out.text, "");
    }
}

struct LiteralCase {
    const char* source;
    bool constantRequired;
    std::uint8_t type;
    const char* text;
    long double number;
    std::uint8_t boolValue;
    std::uint8_t null;
};

// A literal copies its type, text, number, bool and null flag into the value. The last case shows
// a literal is accepted even when no constant is required.
const LiteralCase kLiteralCases[] = {
    {"5", true, TypeCode::Integer, "5", 5, 0, 0},
    {"2.5", true, TypeCode::Float, "2.5", 2.5, 0, 0},
    {"'Abc'", true, TypeCode::Char, "Abc", 0, 0, 0},
    {"true", true, TypeCode::Bool, "true", 0, 1, 0},
    {"null", true, TypeCode::Null, "null", 0, 0, 1},
    {"7", false, TypeCode::Integer, "7", 7, 0, 0},  // a literal is taken whatever the flag says
};

// token_kind becomes Literal here, against Identifier for a type word, which is how callers can
// tell the two apart.
TEST(ParseTypeName, CopiesALiteral) {
    for (const LiteralCase& c : kLiteralCases) {
        SCOPED_TRACE(c.source);
        Tuser_fun program(c.source);
        Tdata_rec out;
        ParseTypeName(lexFirst(program), c.constantRequired, out);
        EXPECT_EQ(out.type_code, c.type);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.number_value, c.number);
        EXPECT_EQ(out.bool_value, c.boolValue);
        EXPECT_EQ(out.null_flag, c.null);
        EXPECT_EQ(out.token_kind, TokenKind::Literal);
    }
}

// With no token, ParseTypeName returns without touching any field of out.
TEST(ParseTypeName, WithoutATokenLeavesTheValueAlone) {
    Tdata_rec out;
    out.type_code = TypeCode::Integer;
    out.length = 4;
    ParseTypeName(nullptr, true, out);
    EXPECT_EQ(out.type_code, TypeCode::Integer);
    EXPECT_EQ(out.length, 4);
}

struct TypeErrorCase {
    const char* source;
    bool constantRequired;
    const char* expected;
};

const TypeErrorCase kTypeErrors[] = {
    {"foo", false, "未知的变量类型:foo 在 第1行1栏"},
    {"  boolean", false, "未知的变量类型:boolean 在 第1行3栏"},  // a type word, yet no type
    {"\n @b", false, "未知的变量类型:@b 在 第2行2栏"},
    {"int", true, "应指定常量:int 在 第1行1栏"},
    {"\n\n   @v", true, "应指定常量:@v 在 第3行4栏"},
    {"varchar(x)", false, "变量类型长度申明错误,第1行,类型:varchar"},
    {"char(\n'a')", false, "变量类型长度申明错误,第2行,类型:char"},
    {"varchar(10.5)", false, "变量类型长度申明错误,第1行,类型:varchar"},
    {"decimal(5.5,2)", false, "变量类型长度申明错误,第1行,类型:decimal"},
    {"numeric(x,2)", false, "变量类型长度申明错误,第1行,类型:numeric"},
    {"numeric(10)", false, "变量类型申明格式错误,第1行,类型:numeric"},
    {"money(\n10\n)", false, "变量类型申明格式错误,第2行,类型:money"},
    {"numeric(10\n 2)", false, "变量类型申明格式错误,第2行,类型:numeric"},
    {"numeric(10,x)", false, "变量类型精度申明错误,第1行,类型:numeric"},
    {"numeric(10,\n2.5)", false, "变量类型精度申明错误,第2行,类型:numeric"},
    {"decimal(10,\n'2')", false, "变量类型精度申明错误,第2行,类型:decimal"},
    // The text ends after the ",": the "," is named.
    {"numeric(10,\n)", false, "变量类型精度申明错误,第1行,类型:numeric"},
    // Lengths and scales out of Firebird's bounds never reach the arithmetic.
    {"char(0)", false, "变量类型长度申明错误,第1行,类型:char"},
    {"varchar(32766)", false, "变量类型长度申明错误,第1行,类型:varchar"},
    {"varchar(\n99999999999)", false, "变量类型长度申明错误,第2行,类型:varchar"},
    {"nvarchar(-1)", false, "变量类型长度申明错误,第1行,类型:nvarchar"},
    {"numeric(0,0)", false, "变量类型长度申明错误,第1行,类型:numeric"},
    {"numeric(39,2)", false, "变量类型长度申明错误,第1行,类型:numeric"},
    {"decimal(99999999999,2)", false, "变量类型长度申明错误,第1行,类型:decimal"},
    {"numeric(10,\n2000000000)", false, "变量类型精度申明错误,第2行,类型:numeric"},
    {"numeric(10,11)", false, "变量类型精度申明错误,第1行,类型:numeric"},
    {"money(1,2)", false, "变量类型精度申明错误,第1行,类型:money"},
    {"numeric(10,-1)", false, "变量类型精度申明错误,第1行,类型:numeric"},
};

// Lexing happens outside errorOf, so only ParseTypeName's own message is compared.
TEST(ParseTypeName, FailsWithThePlace) {
    for (const TypeErrorCase& c : kTypeErrors) {
        SCOPED_TRACE(c.source);
        Tuser_fun program(c.source);
        Tstatement_rec* token = lexFirst(program);
        Tdata_rec out;
        EXPECT_EQ(errorOf([&] { ParseTypeName(token, c.constantRequired, out); }), c.expected);
    }
}

// ---- cast texts ----

struct CastCase {
    const char* name;
    std::uint8_t type;
    std::int32_t length;
    std::int32_t scale;
    const char* expected;
};

// Char and varchar of length 0 leave the parameter uncast. Numeric precision is capped at 18 and
// the scale at 18 (38,30 becomes 18,18), while a smaller scale is kept (19,4 becomes 18,4). Bool
// is cast as varchar(5) and null as varchar(100). Array, untyped, cursor, blob and pointer
// variables raise the same coded error.
const CastCase kCastCases[] = {
    {"varchar without length", TypeCode::Varchar, 0, 0, ":@p"},
    {"char without length", TypeCode::Char, 0, 0, ":@p"},
    {"varchar", TypeCode::Varchar, 20, 0, "cast( :@p as varchar(20))"},
    {"char", TypeCode::Char, 1, 0, "cast( :@p as char(1))"},
    {"numeric", TypeCode::Numeric, 10, 2, "cast( :@p as numeric(10,2))"},
    {"numeric of 18 digits", TypeCode::Numeric, 18, 4, "cast( :@p as numeric(18,4))"},
    // Firebird 3 allows at most 18 digits in a cast.
    {"numeric by default", TypeCode::Numeric, 38, 6, "cast( :@p as numeric(18,6))"},
    {"money by default", TypeCode::Numeric, 38, 4, "cast( :@p as numeric(18,4))"},
    {"numeric of 19 digits", TypeCode::Numeric, 19, 4, "cast( :@p as numeric(18,4))"},
    {"numeric with a wide scale", TypeCode::Numeric, 38, 30, "cast( :@p as numeric(18,18))"},
    {"float", TypeCode::Float, 0, 0, "cast( :@p as double precision)"},
    {"integer", TypeCode::Integer, 0, 0, "cast( :@p as integer)"},
    {"datetime", TypeCode::Datetime, 0, 0, "cast( :@p as timestamp)"},
    {"bool holds false", TypeCode::Bool, 1, 0, "cast( :@p as varchar(5))"},
    {"null", TypeCode::Null, 0, 0, "cast( :@p as varchar(100))"},
    {"array", TypeCode::Array, 0, 0, "无效的参数类型,错误代号:000024"},
    {"untyped", TypeCode::Var, 0, 0, "无效的参数类型,错误代号:000024"},
    {"cursor", TypeCode::Cursor, 0, 0, "无效的参数类型,错误代号:000024"},
    {"blob", TypeCode::Blob, 0, 0, "无效的参数类型,错误代号:000024"},
    {"pointer", TypeCode::Pointer, 0, 0, "无效的参数类型,错误代号:000024"},
};

// Each case needs a fresh variable record, owned by the program, so earlier cases cannot leak type
// fields into later ones. out starts as "stale" to show it is overwritten on success.
TEST(ParamCastText, WritesTheVariableWithItsType) {
    Tuser_fun program("");
    for (const CastCase& c : kCastCases) {
        SCOPED_TRACE(c.name);
        Tvar_rec* v = NewVar(&program, nullptr, false);
        v->type_code = c.type;
        v->length = c.length;
        v->scale = c.scale;
        std::string out = "stale";
        const std::string error = errorOf([&] { ParamCastText(":@p", v, out); });
        if (error == "(no error)")
            EXPECT_EQ(out, c.expected);
        else
            EXPECT_EQ(error, c.expected);
    }
}

// With no variable, the text is copied unchanged.
TEST(ParamCastText, WithoutAVariableKeepsTheText) {
    std::string out = "stale";
    ParamCastText(":@p", nullptr, out);
    EXPECT_EQ(out, ":@p");
}

// Source and output are the same string, so ParamCastText must read its input fully before it
// writes; the expected cast shows it does.
TEST(ParamCastText, MayWriteOverItsOwnParameter) {
    Tuser_fun program("");
    Tvar_rec* v = NewVar(&program, nullptr, false);
    v->type_code = TypeCode::Numeric;
    v->length = 10;
    v->scale = 2;
    std::string text = ":@n";
    ParamCastText(text, v, text);
    EXPECT_EQ(text, "cast( :@n as numeric(10,2))");
}

// ---- output copy ----

TEST(CopyOutValues, AssignsOutParametersToTheirTargets) {
    // Only records with out_flag set and a target are copied. b has the flag but no target and is
    // skipped without error, and c has a target but no flag. The value is converted to the
    // target's type: integer 8 into a varchar target gives the text "8".
    Tuser_fun program("");
    Tdata_rec intoInteger;
    intoInteger.token_kind = TokenKind::Identifier;
    intoInteger.type_code = TypeCode::Integer;
    Tdata_rec intoText;
    intoText.token_kind = TokenKind::Identifier;
    intoText.type_code = TypeCode::Varchar;
    // A copy of intoInteger before any assignment. Its untouched null flag of 1 and number 0 below
    // show the default state of a Tdata_rec.
    Tdata_rec notOut = intoInteger;

    // The second argument of NewVar links the new record after that one, which is how
    // CopyOutValues reaches b, c and d starting from a.
    Tvar_rec* a = NewVar(&program, nullptr, false);  // out, integer 5 into an integer
    a->type_code = TypeCode::Integer;
    a->number_value = 5;
    a->null_flag = 0;
    a->out_flag = 1;
    a->out_target = &intoInteger;
    Tvar_rec* b = NewVar(&program, a, false);  // out without a target
    b->type_code = TypeCode::Integer;
    b->number_value = 6;
    b->null_flag = 0;
    b->out_flag = 1;
    Tvar_rec* c = NewVar(&program, b, false);  // a target but no out flag
    c->type_code = TypeCode::Integer;
    c->number_value = 7;
    c->null_flag = 0;
    c->out_target = &notOut;
    Tvar_rec* d = NewVar(&program, c, false);  // out, integer 8 into a varchar
    d->type_code = TypeCode::Integer;
    d->number_value = 8;
    d->null_flag = 0;
    d->out_flag = 1;
    d->out_target = &intoText;

    CopyOutValues(&program, a);
    EXPECT_EQ(intoInteger.null_flag, 0);
    EXPECT_EQ(intoInteger.number_value, 5);
    EXPECT_EQ(notOut.null_flag, 1);
    EXPECT_EQ(notOut.number_value, 0);
    EXPECT_EQ(intoText.null_flag, 0);
    EXPECT_EQ(intoText.text, "8");
}

// v keeps the null flag a new variable starts with, so copying it out makes the target null
// despite its number 3.
TEST(CopyOutValues, ANullParameterMakesItsTargetNull) {
    Tuser_fun program("");
    Tdata_rec target;
    target.token_kind = TokenKind::Identifier;
    target.type_code = TypeCode::Integer;
    target.number_value = 3;
    target.null_flag = 0;
    Tvar_rec* v = NewVar(&program, nullptr, false);
    v->type_code = TypeCode::Integer;
    v->out_flag = 1;
    v->out_target = &target;
    CopyOutValues(&program, v);
    EXPECT_EQ(target.null_flag, 1);
}

// The default token kind of a Tdata_rec is not Identifier, so CopyOutValues refuses to assign and
// raises the assign error.
TEST(CopyOutValues, ATargetThatIsNoVariableFails) {
    Tuser_fun program("");
    Tdata_rec target;  // token kind 24
    Tvar_rec* v = NewVar(&program, nullptr, false);
    v->type_code = TypeCode::Integer;
    v->null_flag = 0;
    v->out_flag = 1;
    v->out_target = &target;
    EXPECT_EQ(errorOf([&] { CopyOutValues(&program, v); }), "assign()函数:不能对非变量赋值!");
}

// ---- declarations ----

// A program of a registry entry named p_test, lexed, with a fresh statement node for the
// statement that begins at its first token.
class Compiled {
public:
    // The entry is named p_test because that name appears in the error texts. CreateUserFun's
    // program stays owned by m_entry, and program only borrows it. node takes the first token's
    // line, so messages raised with the node have a place.
    explicit Compiled(const std::string& source) {
        m_entry.name = "p_test";
        m_entry.program = CreateUserFun(source, &m_entry, nullptr);
        program = m_entry.program.get();
        Tstatement_rec* head = LexProgram(program, LexContext{});
        first = head ? head->next : nullptr;
        node = NewNode(program, NodeKind::Expression);
        node->line = first ? first->line : 0;
    }
    // Copying is deleted because program, first and node point into the program owned by m_entry.
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    // ParseHeader sets the global ParseKind, so it is reset here; otherwise a Procedure or
    // Function kind would leak into later tests.
    ~Compiled() { ParseKind = ProgramKind::PlainText; }

    // No connection is passed; the cursor test calls ParseDeclarations itself to give one.
    Tstatement_rec* declare() { return ParseDeclarations(program, node, first, nullptr); }
    Tstatement_rec* header() { return ParseHeader(program, node, first, nullptr); }

    Tuser_fun* program = nullptr;
    Tstatement_rec* first = nullptr;
    Tnode_rec* node = nullptr;

private:
    Tfun_rec m_entry;
};

// "name:type(length,scale)", then " null" or " =value", the default, "out", the cursor's
// select node, and "!" marks for broken links.
std::string describe(const Tvar_rec* v, const Tnode_rec* node) {
    std::string text = v->name + ":" + std::to_string(v->type_code) + "(" +
                       std::to_string(v->length) + "," + std::to_string(v->scale) + ")";
    // ValueToText is called only for a value that is not null, so a declared but unset variable
    // prints " null".
    text += v->null_flag ? " null" : " =" + ValueToText(v);
    // A default_type of TypeCode::Var means no default was given.
    if (v->default_type != TypeCode::Var)
        text += " default '" + v->default_text + "'/" + std::to_string(v->default_type);
    if (v->out_flag) text += " out";
    if (v->cursor_node) text += " cursor" + std::to_string(v->cursor_node->kind);
    if (v->token_kind != TokenKind::Identifier) text += " !kind";
    // A declared type leaves no text behind; a constant keeps its literal's.
    if (v->null_flag && v->type_code != TypeCode::Null && !v->text.empty()) text += " !text";
    // Each variable must point back at the node that declared it.
    if (v->declaring_node != node) text += " !node";
    return text;
}

std::string describeVariables(const Tnode_rec* node) {
    std::string text;
    // Variables are walked in their linked order, which the cases expect to be declaration order.
    for (const Tvar_rec* v = node->variables; v; v = v->next)
        text += (text.empty() ? "" : " | ") + describe(v, node);
    return text;
}

// "text line:column", " syn" for a token the parser inserted; "(none)" for no token.
std::string describeToken(const Tstatement_rec* t) {
    if (!t) return "(none)";
    return t->text + " " + std::to_string(t->line) + ":" + std::to_string(t->column) +
           (t->synthetic ? " syn" : "");
}

struct DeclarationCase {
    const char* source;
    const char* variables;
    const char* last;  // the node's last token, which is also the result
};

// Type codes in the texts are numbers: char 0, varchar 1, datetime 2, numeric 3, float 4, integer
// 5, bool 6, cursor 9, blob 10, null 11. Declare leaves every variable null and stores "= literal"
// as a default with the literal's own type. A missing ";" is inserted with the place of the token
// before it: in "declare @a int" the synthetic ";" sits at 1:12, where int starts.
const DeclarationCase kDeclarationCases[] = {
    {"declare @a int", "@a:5(0,0) null", "; 1:12 syn"},
    {"declare @s varchar(20) = 'x', @n numeric(10,2);",
     "@s:1(20,0) null default 'x'/0 | @n:3(10,2) null", "; 1:47"},
    {"declare @m money", "@m:3(38,4) null", "; 1:12 syn"},
    {"declare @n numeric", "@n:3(38,6) null", "; 1:12 syn"},
    {"declare @n decimal(12, 3)", "@n:3(12,3) null", "; 1:12 syn"},
    {"declare @b bit", "@b:0(1,0) null", "; 1:12 syn"},
    {"declare @d datetime(3)", "@d:2(0,0) null", "; 1:12 syn"},
    {"declare @t text, @f real, @l bool;", "@t:10(0,0) null | @f:4(0,0) null | @l:6(1,0) null",
     "; 1:34"},
    {"declare @i integer = 5,\n @f float = 2.5,\n @t bool = true,\n @z date = null",
     "@i:5(0,0) null default '5'/5 | @f:4(0,0) null default '2.5'/4 | "
     "@t:6(1,0) null default 'true'/6 | @z:2(0,0) null default 'null'/11",
     "; 4:12 syn"},
    {"declare @a\n  varchar(5)\n  = 'Mixed Case';", "@a:1(5,0) null default 'Mixed Case'/0",
     "; 3:17"},
    // No ";" before the next statement's keyword: one is put in front of it.
    {"declare @a int declare @b int", "@a:5(0,0) null", "; 1:12 syn"},
    {"declare @a int\nselect 1", "@a:5(0,0) null", "; 1:12 syn"},
    {"declare int int;", "int:5(0,0) null", "; 1:16"},
};

// The node becomes a Declaration spanning from the token after the keyword to its ";", and the
// returned token is that last token.
TEST(ParseDeclare, DeclaresItsVariables) {
    for (const DeclarationCase& c : kDeclarationCases) {
        SCOPED_TRACE(c.source);
        Compiled compiled(c.source);
        Tstatement_rec* result = compiled.declare();
        EXPECT_EQ(compiled.node->kind, NodeKind::Declaration);
        EXPECT_EQ(compiled.node->first_token, compiled.first->next);
        EXPECT_EQ(describeVariables(compiled.node), c.variables);
        EXPECT_EQ(describeToken(compiled.node->last_token), c.last);
        EXPECT_EQ(result, compiled.node->last_token);
    }
}

// The inserted semicolon is linked both ways, between "int" and "select", so the next statement
// still starts at "select".
TEST(ParseDeclare, InsertsTheSemicolonBeforeTheNextKeyword) {
    Compiled compiled("declare @a int\nselect 1");
    Tstatement_rec* end = compiled.declare();
    ASSERT_NE(end, nullptr);
    ASSERT_NE(end->next, nullptr);
    EXPECT_EQ(end->next->text, "select");
    EXPECT_EQ(end->prior->text, "int");
    EXPECT_EQ(end->token_kind, TokenKind::Semicolon);
}

TEST(ParseDeclare, ACursorGetsItsSelectNode) {
    // The connection is only stored; the test shows that compiling a cursor binds its dataset
    // without any database.
    fb::Connection connection("sales");  // never connected: compiling touches no database
    Compiled compiled("declare c cursor for select a from t; open c");
    Tstatement_rec* end =
        ParseDeclarations(compiled.program, compiled.node, compiled.first, &connection);
    // The cursor's select node, of kind 5, hangs off the variable as cursor_node, not as a child
    // or sibling of the declaration, which is why next, parent and first_child stay null. That
    // node and the declaration end on the same ";".
    EXPECT_EQ(describeVariables(compiled.node), "c:9(0,0) null cursor5");
    const Tnode_rec* select = compiled.node->variables->cursor_node;
    ASSERT_NE(select, nullptr);
    ASSERT_NE(select->select_object, nullptr);
    EXPECT_EQ(select->select_object->sql_dataset->connection(), &connection);
    EXPECT_EQ(select->select_object->value_flag, 0);
    EXPECT_EQ(describeToken(select->first_token), "select 1:22");
    EXPECT_EQ(select->next, nullptr);
    EXPECT_EQ(select->parent, nullptr);
    EXPECT_EQ(compiled.node->first_child, nullptr);
    EXPECT_EQ(describeToken(end), "; 1:37");
    EXPECT_EQ(compiled.node->last_token, end);
    EXPECT_EQ(select->last_token, end);
}

TEST(ParseDeclare, ACursorAtTheEndOfTheTextEndsWithASemicolon) {
    // At the end of the text a semicolon is appended after "t", so the cursor's select still ends
    // on a ";".
    Compiled compiled("declare c cursor for select a from t");
    Tstatement_rec* end = compiled.declare();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->token_kind, TokenKind::Semicolon);
    EXPECT_EQ(end->prior->text, "t");
    EXPECT_EQ(compiled.node->last_token, end);
    EXPECT_EQ(describeVariables(compiled.node), "c:9(0,0) null cursor5");
}

struct VarCase {
    const char* source;
    const char* variables;
    const char* last;
    bool endsText;  // the text ends with the type: no result, the type closes the range
};

// "var a, b : type" gives every name the same type, and "var a = literal" gives every listed name
// the literal's type and value. These are set values, not defaults ("@c:5(0,0) =5" against
// declare's null). "var @s = 'abc'" gets char with length 0. When the text ends at the type there
// is no result and the type token closes the range.
const VarCase kVarCases[] = {
    {"var @a, @b : integer;", "@a:5(0,0) null | @b:5(0,0) null", "; 1:21", false},
    {"var @c = 5;", "@c:5(0,0) =5", "; 1:11", false},
    {"var @s = 'abc';", "@s:0(0,0) =abc", "; 1:15", false},
    {"var @a:int;", "@a:5(0,0) null", "; 1:11", false},  // a name glued to ":" is lexed as a label
    {"var @x, @y = 2.5;", "@x:4(0,0) =2.5 | @y:4(0,0) =2.5", "; 1:17", false},
    {"var @f = false;", "@f:6(0,0) =false", "; 1:15", false},
    {"var @z = null;", "@z:11(0,0) null", "; 1:14", false},
    {"var @n : numeric(10,2);", "@n:3(10,2) null", "; 1:23", false},
    {"var @d : datetime", "@d:2(0,0) null", "datetime 1:10", true},
    // After ":" a literal gives only its type.
    {"var @v : 7;", "@v:5(0,0) null", "; 1:11", false},
};

TEST(ParseVar, DeclaresAListOfOneType) {
    for (const VarCase& c : kVarCases) {
        SCOPED_TRACE(c.source);
        Compiled compiled(c.source);
        Tstatement_rec* result = compiled.declare();
        EXPECT_EQ(compiled.node->kind, NodeKind::Declaration);
        EXPECT_EQ(compiled.node->first_token, compiled.first->next);
        EXPECT_EQ(describeVariables(compiled.node), c.variables);
        EXPECT_EQ(describeToken(compiled.node->last_token), c.last);
        // A null result is expected only when the text ends at the type.
        EXPECT_EQ(result, c.endsText ? nullptr : compiled.node->last_token);
    }
}

// A keyword with nothing after it is no declaration. The start token comes back unchanged, the
// node stays an Expression and no variables are made.
TEST(ParseDeclarations, AKeywordAloneIsLeftAsItIs) {
    for (const char* source : {"var", "declare", "  var  "}) {
        SCOPED_TRACE(source);
        Compiled compiled(source);
        EXPECT_EQ(compiled.declare(), compiled.first);
        EXPECT_EQ(compiled.node->kind, NodeKind::Expression);
        EXPECT_EQ(compiled.node->variables, nullptr);
    }
    Compiled nothing("var");
    // A null start token gives null, with no error.
    EXPECT_EQ(ParseDeclarations(nothing.program, nothing.node, nullptr, nullptr), nullptr);
}

struct ErrorCase {
    const char* source;
    const char* expected;
};

// "p_test \r\n" begins the messages raised with the entry and no node.
const ErrorCase kDeclarationErrors[] = {
    {"declare @x foo", "未知的变量类型:foo 在 第1行12栏"},
    {"declare @n numeric(10)", "变量类型申明格式错误,第1行,类型:numeric"},
    {"declare @s varchar(0)", "变量类型长度申明错误,第1行,类型:varchar"},
    {"declare @a int = @b", "p_test \r\n等号后必需有赋值，且必需是常量,第1行"},
    {"declare @a int\n = @b", "p_test \r\n等号后必需有赋值，且必需是常量,第2行"},
    {"declare @a int =", "p_test \r\n等号后必需有赋值，且必需是常量,第1行"},
    {"declare @a", "p_test \r\n变量类型语法错误,第1行"},
    {"declare\n@a", "p_test \r\n变量类型语法错误,第2行"},
    {"declare @a as int", "p_test \r\n变量类型语法错误,第1行"},
    {"declare\n @a\n as int", "p_test \r\n变量类型语法错误,第3行"},
    {"declare ;", "p_test \r\n变量类型语法错误,第1行"},
    {"declare @a begin", "p_test \r\n变量类型语法错误,第1行"},
    // The first entry's place is the keyword's.
    {"  declare 5 int", "p_test \r\n变量申请错误,第1行3栏"},
    {"declare @a int, 5 int", "p_test \r\n变量申请错误,第1行17栏"},
    {"declare begin", "p_test \r\n变量申请错误,第1行1栏"},
    {"declare c cursor select a from t", "p_test \r\n游标申请错误,第1行18栏"},
    {"declare c cursor", "p_test \r\n游标申请错误,第1行11栏"},
    {"declare c cursor for", "p_test \r\n游标申请错误,第1行18栏"},
    {"declare c cursor for update t set a = 1", "p_test \r\n游标申请错误,第1行18栏"},
    {"declare c cursor,\n d int\n open c", "p_test \r\n游标申请错误,第3行2栏"},
    {"var @a int", "p_test \r\n变量申请错误,第1行8栏"},
    {"var @a :", "p_test \r\n变量类型语法错误,第1行"},
    {"var @a\n  =", "p_test \r\n变量类型语法错误,第2行"},
    {"var @a, @b;", "p_test \r\n变量申请错误,第1行11栏"},
    {"var @a", "p_test \r\n变量申请错误,第1行5栏"},
    {"var @a,", "p_test \r\n变量申请错误,第1行7栏"},
    {"var 5 : int", "p_test \r\n变量申请错误,第1行5栏"},
    {"var @a, 'x' : int", "p_test \r\n变量申请错误,第1行9栏"},
    {"var ;", "p_test \r\n变量申请错误,第1行5栏"},
    {"var @a = @b", "应指定常量:@b 在 第1行10栏"},
    {"var @a : foo", "未知的变量类型:foo 在 第1行10栏"},
    {"var @a : varchar(99999999999)", "变量类型长度申明错误,第1行,类型:varchar"},
};

// Each case builds its own Compiled, so a failed parse cannot affect the next.
TEST(ParseDeclarations, FailsWithThePlace) {
    for (const ErrorCase& c : kDeclarationErrors) {
        SCOPED_TRACE(c.source);
        Compiled compiled(c.source);
        EXPECT_EQ(errorOf([&] { compiled.declare(); }), c.expected);
    }
}

// ---- headers ----

struct HeaderCase {
    const char* source;
    const char* parameters;
    const char* headerName;
    std::uint8_t createFlag;
    std::uint8_t parseKind;
    const char* first;
    const char* last;
    const char* result;  // the token where the body begins
};

// header_name is the last part of a qualified name ("dbo.p" and "[sales].[dbo].[p]" both give
// "p"), and create_flag is 1 for create, 0 for alter. first_token is the first parameter, or the
// name when there are none. last_token is "as" for a procedure, the result type word for a
// function, or the name when nothing follows. The result is the token after that, null at the end
// of the text. "out" and "output" both mark out parameters, and "as" before a type is allowed.
const HeaderCase kHeaderCases[] = {
    {"create procedure p(@a int, @b varchar(10) out) as begin end",
     "@a:5(0,0) null | @b:1(10,0) null out", "p", 1, ProgramKind::Procedure, "@a 1:20", "as 1:48",
     "begin 1:51"},
    {"alter function f(@x int) returns int as begin end", "@x:5(0,0) null", "f", 0,
     ProgramKind::Function, "@x 1:18", "int 1:34", "begin 1:41"},
    {"create function f returns varchar(20) begin end", "", "f", 1, ProgramKind::Function, "f 1:17",
     "varchar 1:27", "begin 1:39"},
    {"create function f(@a int, @b numeric(10,2) = 1.5) returns numeric(12,4) as",
     "@a:5(0,0) null | @b:3(10,2) null default '1.5'/4", "f", 1, ProgramKind::Function, "@a 1:19",
     "numeric 1:59", "(none)"},
    {"create procedure dbo.p as", "", "p", 1, ProgramKind::Procedure, "dbo.p 1:18", "as 1:24",
     "(none)"},
    {"create procedure [sales].[dbo].[p] as begin end", "", "p", 1, ProgramKind::Procedure,
     "[sales].[dbo].[p] 1:18", "as 1:36", "begin 1:39"},
    {"alter procedure p as\nbegin end", "", "p", 0, ProgramKind::Procedure, "p 1:17", "as 1:19",
     "begin 2:1"},
    {"create procedure p (@a as int = 5 output, @b int out, @c date = null) as begin end",
     "@a:5(0,0) null default '5'/5 out | @b:5(0,0) null out | @c:2(0,0) null default 'null'/11",
     "p", 1, ProgramKind::Procedure, "@a 1:21", "as 1:71", "begin 1:74"},
    {"create procedure p", "", "p", 1, ProgramKind::Procedure, "p 1:18", "p 1:18", "(none)"},
    // One token in the parentheses makes no parameter.
    {"create procedure p(@a) as", "", "p", 1, ProgramKind::Procedure, "p 1:18", "as 1:24",
     "(none)"},
    {"create procedure p(\n  @a int,\n  @b char(2) = 'x' output\n) as begin end",
     "@a:5(0,0) null | @b:0(2,0) null default 'x'/0 out", "p", 1, ProgramKind::Procedure, "@a 2:3",
     "as 4:3", "begin 4:6"},
};

TEST(ParseHeader, ReadsNameParametersAndResult) {
    for (const HeaderCase& c : kHeaderCases) {
        SCOPED_TRACE(c.source);
        Compiled compiled(c.source);
        // ParseKind is global, so it is reset before each header to show that this call is what
        // sets it.
        ParseKind = ProgramKind::PlainText;
        Tstatement_rec* result = compiled.header();
        EXPECT_EQ(compiled.node->kind, NodeKind::Header);
        EXPECT_EQ(describeVariables(compiled.node), c.parameters);
        EXPECT_EQ(compiled.program->header_name, c.headerName);
        EXPECT_EQ(compiled.program->create_flag, c.createFlag);
        EXPECT_EQ(ParseKind, c.parseKind);
        EXPECT_EQ(describeToken(compiled.node->first_token), c.first);
        EXPECT_EQ(describeToken(compiled.node->last_token), c.last);
        EXPECT_EQ(describeToken(result), c.result);
    }
}

// A header_name already set is not replaced, while create_flag is still taken from the keyword.
TEST(ParseHeader, KeepsAHeaderNameAlreadyGiven) {
    Compiled compiled("create procedure p as begin end");
    compiled.program->header_name = "kept";
    compiled.program->create_flag = 0;
    compiled.header();
    EXPECT_EQ(compiled.program->header_name, "kept");
    EXPECT_EQ(compiled.program->create_flag, 1);
}

// Messages raised with the header node start with the place of its first token.
const ErrorCase kHeaderErrors[] = {
    {"create procedure p begin end", "p_test 第1行18栏\r\n过程定义错误!"},
    {"create procedure p(@a int) begin end", "p_test 第1行20栏\r\n过程定义错误!"},
    {"create procedure p returns int as", "p_test 第1行18栏\r\n过程定义错误!"},
    {"create function f(@x int) as begin end", "p_test 第1行19栏\r\nbegin定义错误!"},
    {"create function f as", "p_test 第1行17栏\r\nas定义错误!"},
    {"create function f returns", "p_test 第1行17栏\r\nreturns定义错误!"},
    {"create function f returns foo as", "未知的变量类型:foo 在 第1行27栏"},
    {"create function f returns numeric(10) as", "变量类型申明格式错误,第1行,类型:numeric"},
    {"create procedure", "p_test 第1行8栏\r\n过程定义错误!"},
    {"alter function", "p_test 第1行7栏\r\nfunction定义错误!"},
    {"create procedure p(@a, @b int) as", "p_test \r\n参数类型语法错误,第1行"},
    {"create procedure p(\n@a int,\n @b) as", "p_test \r\n参数类型语法错误,第3行"},
    {"create procedure p(5 int) as", "p_test \r\n参数申请错误,第1行20栏"},
    {"create procedure p(@a int, 5 int) as", "p_test \r\n参数申请错误,第1行28栏"},
    {"create procedure p(begin end) as", "p_test \r\n参数申请错误,第1行20栏"},
    {"create procedure p(@a int = @b) as", "p_test \r\n等号后必需有赋值，且必需是常量,第1行"},
    {"create procedure p(@a int\n = ) as", "p_test \r\n等号后必需有赋值，且必需是常量,第2行"},
    {"create procedure p(@a varchar(x)) as", "变量类型长度申明错误,第1行,类型:varchar"},
    // "as" before a word that the lexer does not know as a type word is read as the type.
    {"create procedure p(@a as bool) as", "未知的变量类型:as 在 第1行23栏"},
};

// The parse runs inside errorOf, so each case's exact message, place included, is compared.
TEST(ParseHeader, FailsWithThePlace) {
    for (const ErrorCase& c : kHeaderErrors) {
        SCOPED_TRACE(c.source);
        Compiled compiled(c.source);
        EXPECT_EQ(errorOf([&] { compiled.header(); }), c.expected);
    }
}

// ---- through the whole parse ----

// Kinds of the top-level nodes, and the variables of each declaring node.
std::string describeProgram(const Tuser_fun& program) {
    std::string text;
    // Only top-level nodes are walked, via first_node and next. Declaration nodes show kind 1 and
    // header nodes kind 0.
    for (const Tnode_rec* n = program.first_node; n; n = n->next) {
        text += "[" + std::to_string(n->kind);
        if (n->variables) text += " " + describeVariables(n);
        text += "]";
    }
    return text;
}

struct ProgramCase {
    const char* source;
    const char* nodes;
    std::uint8_t programKind;
    const char* headerName;
};

const ProgramCase kProgramCases[] = {
    {"create procedure p(@a int, @b varchar(10) out) as\nbegin\n  select 1;\nend",
     "[0 @a:5(0,0) null | @b:1(10,0) null out][9]", ProgramKind::Procedure, "p"},
    {"alter function dbo.f(@x int) returns int as\nbegin\n  return @x\nend",
     "[0 @x:5(0,0) null][9]", ProgramKind::Function, "f"},
    {"declare @a int\nvar @b, @c : varchar(3);\nselect 1",
     "[1 @a:5(0,0) null][1 @b:1(3,0) null | @c:1(3,0) null][5]", ProgramKind::PlainText, ""},
    {"declare c cursor for select a from t\nopen c", "[1 c:9(0,0) null cursor5][10]",
     ProgramKind::PlainText, ""},
    {"var @n = 5", "[1 @n:5(0,0) =5]", ProgramKind::PlainText, ""},
};

// A plain text keeps program_kind PlainText and an empty header_name, while a header sets both.
TEST(ParseProgram, TakesDeclarationsAndHeaders) {
    for (const ProgramCase& c : kProgramCases) {
        SCOPED_TRACE(c.source);
        Compiled compiled(c.source);
        ParseProgram(compiled.program);
        EXPECT_EQ(describeProgram(*compiled.program), c.nodes);
        EXPECT_EQ(compiled.program->program_kind, c.programKind);
        EXPECT_EQ(compiled.program->header_name, c.headerName);
    }
}

// Every counter as "label count" pairs, for comparing two snapshots in one message.
std::string countersText(const TLiveCounters& c) {
    std::string text;
    const std::pair<const char*, std::int32_t> counts[] = {
        {"str", c.str}, {"opr", c.opr},         {"num", c.num}, {"stt", c.stt},
        {"var", c.var}, {"value", c.value},     {"dat", c.dat}, {"mdl", c.mdl},
        {"if", c.if_},  {"while", c.while_},    {"cmd", c.cmd}, {"sql", c.sql},
        {"prc", c.prc}, {"sql_var", c.sql_var}, {"fun", c.fun}, {"mng", c.mng}};
    // Labels are printed with the counts, so a mismatch shows which record kind leaked.
    for (const auto& [label, count] : counts)
        text += std::string(label) + " " + std::to_string(count) + " ";
    return text;
}

// Records made before a declaration failed are freed with the compile.
const char* const kFailingPrograms[] = {
    "declare @a int, @b foo",
    "declare c cursor for select a from t\ndeclare @x int = @y",
    "declare c cursor for select a from t; declare d cursor select b from u",
    "var @a, @b = @c",
    "create procedure p(@a int, @b foo) as begin end",
    "create function f(@a int out) as begin end",
};

// The error must be stored in error_text as well as thrown. The rise in the var count shows that
// records were made before the failure. After ReleaseCompiled every counter must be back at its
// start value except fun, which stays one higher.
TEST(ParseProgram, AFailedDeclarationLeavesNoRecordsAfterRelease) {
    for (const char* source : kFailingPrograms) {
        SCOPED_TRACE(source);
        // A copy of the global counters, taken before Compiled makes any record.
        const TLiveCounters start = LiveCounters;
        Compiled compiled(source);
        const std::string error = errorOf([&] { ParseProgram(compiled.program); });
        EXPECT_NE(error, "(no error)");
        EXPECT_EQ(compiled.program->error_text, error);
        EXPECT_GT(LiveCounters.var, start.var);
        ReleaseCompiled(compiled.program);
        // The registry entry lives on; every record of the compile is gone.
        TLiveCounters expected = start;
        expected.fun += 1;
        // Comparing the two texts checks all counters at once and prints them all in one message.
        EXPECT_EQ(countersText(LiveCounters), countersText(expected));
    }
}

}  // namespace
