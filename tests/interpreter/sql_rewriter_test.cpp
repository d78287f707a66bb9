// Rewriting the SQL statements of programs: the Firebird text, select-list assignments,
// parameters, temporary tables, database-qualified names and the row-copy probe.
#include "interpreter/sql_rewriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "interpreter/parser.h"
#include "interpreter/sql_layer.h"
#include "interpreter/statement_objects.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "run_harness.h"
#include "support/temp_database.h"

namespace {

// Prepares SQL nodes with the rewriter; nothing here runs a statement.
class PreparingLayer final : public SqlLayer {
public:
    // The global qualifier is needed because, inside this override, the unqualified name would
    // call the member itself.
    void PrepareNodeSql(Tuser_fun* program, Tnode_rec* node) override {
        ::PrepareNodeSql(program, node);
    }
    void ExecSelect(Tuser_fun*, Tnode_rec*, Tdata_rec*) override { notRun(); }
    void ExecCommand(Tuser_fun*, Tnode_rec*) override { notRun(); }
    void CursorOpen(Tuser_fun*, Tnode_rec*) override { notRun(); }
    void CursorFetch(Tuser_fun*, Tnode_rec*) override { notRun(); }
    void CursorClose(Tuser_fun*, Tnode_rec*) override { notRun(); }
    void CursorDeallocate(Tuser_fun*, Tnode_rec*) override { notRun(); }

private:
    // A test that reaches execution throws here instead of touching a database.
    [[noreturn]] static void notRun() { throw std::logic_error("statements are not run here"); }
};

// The select and command nodes of a program in tree order.
void collectSqlNodes(Tnode_rec* node, std::vector<Tnode_rec*>& out) {
    // Follows next links among siblings and recurses into branch conditions and arms, loop
    // conditions and bodies, and children, so a statement inside an if or a while is collected in
    // source order.
    for (; node; node = node->next) {
        if (node->kind == NodeKind::Select || node->kind == NodeKind::Command) out.push_back(node);
        if (node->branch) {
            collectSqlNodes(node->branch->condition, out);
            collectSqlNodes(node->branch->then_node, out);
            collectSqlNodes(node->branch->else_node, out);
        }
        if (node->loop) {
            collectSqlNodes(node->loop->condition, out);
            collectSqlNodes(node->loop->body, out);
        }
        collectSqlNodes(node->first_child, out);
    }
}

// When a node has both objects its select dataset is returned; when it has neither, the result is
// null.
fb::Query* queryOf(const Tnode_rec* node) {
    if (node->select_object) return node->select_object->sql_dataset.get();
    if (node->command_object) return node->command_object->command.get();
    return nullptr;
}

std::string intoListText(const Tsql_rec* select) {
    std::string out;
    // Entries follow the into_list order, each as ordinal:name, or ordinal:- for an entry without
    // a variable; two entries give for example "1:@b 0:@a".
    for (const Tsql_var* e = select->into_list; e; e = e->next)
        out += (out.empty() ? "" : " ") + std::to_string(e->ordinal) + ":" +
               (e->variable ? e->variable->name : std::string("-"));
    return out;
}

std::string paramNames(const fb::Query& query) {
    std::string out;
    for (const fb::Param& p : query.params()) out += (out.empty() ? "" : " ") + p.name;
    return out;
}

// The message a failure of program "t" at the first token of the statement carries.
std::string failureText(int line, int column, const std::string& text) {
    // failureText(2, 3, msg) gives "t 第2行3栏\r\n" followed by msg, the shape the interpreter's
    // runtime errors take for program t.
    const std::string place = "第" + std::to_string(line) + "行" + std::to_string(column) + "栏";
    return "t " + place + "\r\n" + text;
}

class SqlRewriterTest : public run_harness::RunTest {
protected:
    // InterpreterSql is global, so each test swaps in the preparing layer and TearDown restores
    // whatever layer was installed before.
    void SetUp() override {
        m_savedLayer = InterpreterSql;
        InterpreterSql = &m_layer;
    }
    void TearDown() override {
        InterpreterSql = m_savedLayer;
        // ConnectionList holds the address of m_db2, a fixture member, so the entry is removed
        // before the fixture is destroyed.
        ConnectionList.remove("db2");
        run_harness::RunTest::TearDown();
    }

    Tfun_rec* compile(const std::string& text, fb::Connection* connection = nullptr) {
        return compiled("t", text, connection);
    }

    // The first statement of the program that goes to the database; a select used as a value
    // or in a cursor declaration hangs on no statement, but every select has a dataset.
    Tnode_rec* firstSqlNode(Tfun_rec* entry) {
        std::vector<Tnode_rec*> nodes;
        collectSqlNodes(entry->program->first_node, nodes);
        if (!nodes.empty()) return nodes.front();
        if (!entry->program->nodes_with_datasets.empty())
            return entry->program->nodes_with_datasets.front();
        throw std::logic_error("no SQL statement");
    }

    std::string sqlOf(const std::string& text, fb::Connection* connection = nullptr) {
        Tfun_rec* entry = compile(text, connection);
        // The text is copied out into a string before FreeFunRec releases the entry.
        const std::string sql = queryOf(firstSqlNode(entry))->sql();
        FreeFunRec(entry);
        return sql;
    }

    std::string compileError(const std::string& text, fb::Connection* connection = nullptr) {
        // Compiles with CreateFunRec and CompileProgram directly, so a failure comes back as its
        // message text and the entry is still freed; an empty result means the compile succeeded.
        Tfun_rec* entry = CreateFunRec("t", connection, text, "", nullptr);
        std::string error;
        try {
            CompileProgram(entry->program.get());
        } catch (const std::exception& e) {
            error = e.what();
        }
        FreeFunRec(entry);
        return error;
    }

    // Compiled without preparing its SQL, so that the rewriter's parts can be called directly;
    // its statements count as not yet bound, as while the binder prepares them.
    Tfun_rec* compileUnprepared(const std::string& text) {
        // With no layer installed the compile prepares no SQL; the preparing layer is put back on
        // both the normal and the throwing path.
        InterpreterSql = nullptr;
        Tfun_rec* entry = nullptr;
        try {
            entry = compile(text);
        } catch (...) {
            InterpreterSql = &m_layer;
            throw;
        }
        InterpreterSql = &m_layer;
        std::vector<Tnode_rec*> nodes;
        collectSqlNodes(entry->program->first_node, nodes);
        for (Tnode_rec* node : nodes) node->bound = 0;
        return entry;
    }

    // Neither connection is opened: tests compare a query's connection pointer with these
    // addresses to see which database a statement chose.
    fb::Connection m_own{"Main"};
    fb::Connection m_db2{"db2"};

private:
    PreparingLayer m_layer;
    SqlLayer* m_savedLayer = nullptr;
};

struct RewriteCase {
    const char* program;
    const char* sql;
};

TEST_F(SqlRewriterTest, WritesFirebirdSql) {
    // The rewrites shown: top n becomes rows n at the end unless the number is in parentheses, and
    // a select without from gains "from rdb$database". Datetime and smalldatetime become
    // timestamp, rtrim and ltrim become trim, charindex becomes position, getdate becomes the
    // parameter @@getdate, and dbo. prefixes and brackets are dropped.
    const RewriteCase cases[] = {
        {"select top 10 * from dbo.orders", " select   * from orders rows 10 "},
        {"select top 5 a from t where b = 1", " select   a from t where b = 1 rows 5 "},
        {"select top (5) * from t", " select top( 5) * from t"},
        {"select 1", " select 1 from rdb$database "},
        {"select a from t where b in (select 1)",
         " select a from t where b in ( select 1 from rdb$database )"},
        {"select (select max(b) from u) as m from t",
         " select ( select max( b) from u) as m from t"},
        {"select cast(d as datetime), cast(e as smalldatetime) from t",
         " select cast( d as timestamp) , cast( e as timestamp) from t"},
        {"create table t2 (a datetime)", " create table t2( a timestamp)"},
        // text concatenation
        {"declare @a varchar(20)\nselect @a + 'x'",
         " select cast( :@a as varchar(20)) || 'x' from rdb$database "},
        {"declare @s varchar(10)\nupdate t set a = 'a' + @s", " update t set a = 'a' || :@s"},
        {"declare @a varchar(5), @b varchar(5)\nupdate t set c = @a + @b",
         " update t set c = :@a + :@b"},
        {"update t set c = a + b", " update t set c = a + b"},
        {"declare @s varchar(10)\nupdate t set a = isnull(@s, '') + b",
         " update t set a = coalesce( :@s , cast('' as varchar(10))) || b"},
        {"declare @s varchar(10)\nupdate t set a = b + isnull(@s, 'x')",
         " update t set a = b || coalesce( :@s , 'x')"},
        // isnull defaults take the variable's type
        {"declare @n numeric(10,2)\nupdate t set a = isnull(@n, 0)",
         " update t set a = coalesce( :@n , 0.00)"},
        {"declare @f float\nupdate t set a = isnull(@f, 0)",
         " update t set a = coalesce( :@f , 0.000000)"},
        {"declare @i int\nupdate t set a = isnull(@i, 5)", " update t set a = coalesce( :@i , 5)"},
        {"update t set a = isnull(b, '')", " update t set a = coalesce( b , '')"},
        // functions
        {"update t set a = rtrim(b), c = ltrim(d), e = charindex('x', f)",
         " update t set a = trim( b) , c = trim( d) , e = position( 'x' , f)"},
        {"update t set a = getdate(), b = getdate",
         " update t set a = :@@getdate , b = :@@getdate"},
        {"select dbo.fn(1), my_fn() from t", " select fn( 1) , my_fn() from t"},
        // names
        {"select [a] from [dbo].[t]", " select a from t"},
        {"select ado.t.a, dorado.x, t.ado from ado.t", " select t.a , dorado.x , t.ado from t"},
        {"delete t where a = 1", " delete t where a = 1"},
        {"delete from dbo.t", " delete from t"},
        {"insert into dbo.t (a, b) values (1, null)", " insert into t( a , b) values ( 1 , null)"},
        {"update t set a = 'O''Brien'", " update t set a = 'O''Brien'"},
        {"update t set a = 1.5, b = -2", " update t set a = 1.5 , b = -2"},
        // variables become parameters; in a select list they carry their type
        {"declare @a int\nselect a from t where b = @a", " select a from t where b = :@a"},
        {"declare @a int\nselect @a, a from t", " select cast( :@a as integer) , a from t"},
        {"select @@spid", " select cast( :@@spid as integer) from rdb$database "},
        {"declare @x int\nset @x = (select count(*) from t where a = @x)",
         " select count( *) from t where a = :@x"},
        {"if exists (select 1 from t where a = @@rowcount) print 'y'",
         " select 1 from t where a = :@@rowcount"},
        {"declare c cursor for select a from t where a = @@spid",
         " select a from t where a = :@@spid"},
    };
    // A plus becomes || only next to a quoted literal, a cast variable in a select list, or an
    // isnull with a text default. Two text variables alone, or two columns, keep the plus, and an
    // isnull default takes the variable's type, such as 0.00 for numeric(10,2).
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.program);
        // sqlOf compiles without a connection, so these texts are only rewritten here, never
        // prepared on a database.
        EXPECT_EQ(sqlOf(c.program), c.sql);
    }
}

TEST_F(SqlRewriterTest, EmptyTextDefaultOfAnUnsizedParameterIsVarchar50) {
    Tfun_rec* entry =
        CreateFunRec("t", nullptr, "update t set a = isnull(:p, '') + 'z'", "", nullptr);
    // As SQL text, :p is a parameter with no declared size, so its empty default is cast to
    // varchar(50); a varchar(10) variable in the cases above gives varchar(10).
    entry->text_kind = TextKind::Sql;
    CompileProgram(entry->program.get());
    const fb::Query* query = queryOf(firstSqlNode(entry));
    EXPECT_EQ(query->sql(), " update t set a = coalesce( :p , cast('' as varchar(50))) || 'z'");
    EXPECT_EQ(paramNames(*query), "p");
}

TEST_F(SqlRewriterTest, VariablesArePassedAsNullParameters) {
    Tfun_rec* entry = compile(
        "declare @a int, @s varchar(5)\n"
        "select a from t where a = @a and s = @s and b = @a and d = getdate() and e = @@spid");
    const fb::Query* query = queryOf(firstSqlNode(entry));
    EXPECT_EQ(query->sql(),
              " select a from t where a = :@a and s = :@s and b = :@a and d = :@@getdate and e = "
              ":@@spid");
    // Each name is listed once in the order it first appears: @a occurs twice in the text but only
    // once among the parameters.
    EXPECT_EQ(paramNames(*query), "@a @s @@getdate @@spid");
    for (const fb::Param& p : query->params()) {
        SCOPED_TRACE(p.name);
        // After the compile every parameter still holds null.
        EXPECT_TRUE(p.value.isNull());
    }
}

struct IntoCase {
    const char* program;
    const char* sql;
    const char* into;  // "ordinal:variable" in list order
};

TEST_F(SqlRewriterTest, TakesSelectListAssignmentsIntoTheIntoList) {
    // Ordinals count select-list positions from 0, and the into list runs from last to first, so
    // "@a = name, @b = qty" gives "1:@b 0:@a". Only a bare variable before "=" in the select list
    // is taken; a column, a parenthesised variable or anything after from stays a comparison.
    const IntoCase cases[] = {
        {"declare @a int, @b int\nselect @a = name, @b = qty from t", " select name , qty from t",
         "1:@b 0:@a"},
        {"declare @a varchar(5)\nselect top 5 @a = '' from t", " select   trim(' ') from t rows 5 ",
         "0:@a"},
        {"declare @a int\nselect @a = 1", " select 1 from rdb$database ", "0:@a"},
        // after "from" an "=" is a condition
        {"declare @a int\nselect a from t where @a = a", " select a from t where :@a = a", ""},
        // only a variable is assigned; a column compared stays
        {"select x = 1 from t", " select x = 1 from t", ""},
        {"declare @a int\nselect (@a) = 1 from t", " select ( cast( :@a as integer)) = 1 from t",
         ""},
    };
    for (const IntoCase& c : cases) {
        SCOPED_TRACE(c.program);
        Tfun_rec* entry = compile(c.program);
        Tnode_rec* node = firstSqlNode(entry);
        EXPECT_EQ(queryOf(node)->sql(), c.sql);
        EXPECT_EQ(intoListText(node->select_object), c.into);
        FreeFunRec(entry);
    }
}

TEST_F(SqlRewriterTest, AnAssignmentWithoutSelectObjectFails) {
    Tfun_rec* entry = compileUnprepared("declare @a int\nselect @a = 1 from t");
    Tnode_rec* node = firstSqlNode(entry);
    node->select_object = nullptr;  // stays registered in the program, which frees it
    try {
        ExtractSelectInto(entry->program.get(), node, node->first_token, node->last_token);
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), failureText(2, 1, "build sql error"));
    }
}

TEST_F(SqlRewriterTest, AStatementWithoutItsObjectFails) {
    const char* programs[] = {"select a from t", "update t set a = 1"};
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        Tfun_rec* entry = compileUnprepared(program);
        Tnode_rec* node = firstSqlNode(entry);
        // With both objects cleared the node matches neither the select path nor the command path;
        // the expected message carries the place twice, in the prefix and after the comma.
        node->select_object = nullptr;
        node->command_object = nullptr;
        try {
            PrepareNodeSql(entry->program.get(), node);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), failureText(1, 1, "系统错误:000020,第1行1栏"));
        }
        FreeFunRec(entry);
    }
}

struct TemporaryCase {
    const char* program;
    const char* sql;
    bool temporary;
};

TEST_F(SqlRewriterTest, HashNamesAreTemporaryTablesButHashInTextIsNot) {
    const TemporaryCase cases[] = {
        {"select * from #work where spid = @@spid", " select * from  work where spid = :@@spid",
         true},
        {"select a from t where name = 'Item #3'", " select a from t where name = 'Item #3'",
         false},
        {"select #w.a from #w join #v on #w.a = #v.a where spid = @@spid",
         " select  w.a from  w join  v on  w.a =  v.a where spid = :@@spid", true},
        {"update #w set a = 'x#' where spid = @@spid",
         " update  w set a = 'x#' where spid = :@@spid", true},
        {"insert into #w (a, spid) values ('#', @@spid)",
         " insert into  w( a , spid) values ( '#' , :@@spid)", true},
    };
    // A # on a table name is dropped, leaving a space where it stood, and sets the temporary flag;
    // a # inside a quoted literal is kept and leaves the flag at 0.
    for (const TemporaryCase& c : cases) {
        SCOPED_TRACE(c.program);
        Tfun_rec* entry = compile(c.program);
        Tnode_rec* node = firstSqlNode(entry);
        EXPECT_EQ(queryOf(node)->sql(), c.sql);
        // Whichever object the node has carries the flag: a select object for a select, otherwise
        // a command object.
        const std::uint8_t flag = node->select_object ? node->select_object->temporary_flag
                                                      : node->command_object->temporary_flag;
        EXPECT_EQ(flag, c.temporary ? 1 : 0);
        FreeFunRec(entry);
    }
}

TEST_F(SqlRewriterTest, DatabaseQualifiedTablesChooseTheirConnection) {
    // Only db2 is registered, so a statement naming nodb gets a null connection but still records
    // the name nodb.
    ConnectionList.add("db2", &m_db2);
    struct Case {
        const char* program;
        const char* sql;
        fb::Connection* connection;  // of the statement's query
        const char* database;
        const char* source;
        fb::Connection* sourceConnection;
    };
    // A three-part name such as db2.dbo.t moves the statement to db2, while the two-part db2.t
    // stays on the own connection, with source "main" for a delete. A name after a comma in a from
    // list is left as written.
    const Case cases[] = {
        {"delete from db2.dbo.t", " delete from t", &m_db2, "db2", "db2", &m_db2},
        {"delete from db2.t", " delete from t", &m_own, "", "main", &m_own},
        {"update db2.dbo.t set a = 1", " update t set a = 1", &m_db2, "db2", "", nullptr},
        {"select a from db2.dbo.t", " select a from t", &m_db2, "db2", "", nullptr},
        {"select a from nodb.dbo.t", " select a from t", nullptr, "nodb", "", nullptr},
        // only a name after from, into, update or delete is a table name
        {"select x from t, db2.dbo.u", " select x from t , db2.dbo.u", &m_own, "", "", nullptr},
    };
    // Each program is compiled against the own connection, which applies whenever no registered
    // database is named.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Tfun_rec* entry = compile(c.program, &m_own);
        Tnode_rec* node = firstSqlNode(entry);
        EXPECT_EQ(queryOf(node)->sql(), c.sql);
        EXPECT_EQ(queryOf(node)->connection(), c.connection);
        if (const Tsql_rec* select = node->select_object) {
            EXPECT_EQ(select->database_name, c.database);
        } else {
            const Tcmd_rec* command = node->command_object;
            EXPECT_EQ(command->database_name, c.database);
            EXPECT_EQ(command->source_database_name, c.source);
            EXPECT_EQ(command->source_connection, c.sourceConnection);
            // None of these statements copies rows between databases, so the cross-database mark
            // stays 0.
            EXPECT_EQ(command->cross_database, 0);
        }
        FreeFunRec(entry);
    }
}

TEST_F(SqlRewriterTest, AStatementOnTwoDatabasesFails) {
    ConnectionList.add("db2", &m_db2);
    const char* programs[] = {
        "select a from db2.dbo.t where a in (select b from u)",
        "update db2.dbo.t set a = (select max(b) from u)",
        "delete from db2.dbo.t where a in (select b from u)",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        EXPECT_EQ(compileError(std::string("\n  ") + program, &m_own),
                  failureText(2, 3, std::string("系统暂不支持跨数据操作,第2行3栏")));
    }
}

TEST_F(SqlRewriterTest, InsertSelectBetweenDatabasesCopiesThroughAProbe) {
    ConnectionList.add("db2", &m_db2);
    struct Case {
        const char* program;
        const char* probe;
        fb::Connection* target;
        const char* source;
        fb::Connection* sourceConnection;
    };
    const Case cases[] = {
        {"insert into db2.dbo.t (a, b) select a, b from s", "select a,b from t where 1=0 ", &m_db2,
         "select a , b from s", &m_own},
        {"insert into t (a) select x from db2.dbo.s where y = 'select'",
         "select a from t where 1=0 ", &m_own, "select x from s where y = 'select'", &m_db2},
        {"insert into db2.dbo.t select * from s", "select * from t where 1=0 ", &m_db2,
         "select * from s", &m_own},
        // a column named like the keyword is skipped when the source select is found
        {"insert into db2.dbo.selection (selected) select b from s",
         "select selected from selection where 1=0 ", &m_db2, "select b from s", &m_own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Across databases the command keeps only the source select, on the source connection, and
        // the target gets a probe select ending in "where 1=0", which can never match a row and so
        // returns only the target's columns.
        Tfun_rec* entry = compile(c.program, &m_own);
        const Tcmd_rec* command = firstSqlNode(entry)->command_object;
        EXPECT_EQ(command->cross_database, 1);
        EXPECT_EQ(command->command->sql(), c.source);
        EXPECT_EQ(command->command->connection(), c.sourceConnection);
        EXPECT_EQ(command->target_connection, c.target);
        ASSERT_NE(command->target_probe, nullptr);
        EXPECT_EQ(command->target_probe->sql_dataset->sql(), c.probe);
        EXPECT_EQ(command->target_probe->sql_dataset->connection(), c.target);
        FreeFunRec(entry);
    }
}

TEST_F(SqlRewriterTest, InsertSelectInOneDatabaseStaysOneStatement) {
    ConnectionList.add("db2", &m_db2);
    Tfun_rec* entry = compile("insert into db2.dbo.t (a) select b from db2.dbo.s", &m_own);
    const Tcmd_rec* command = firstSqlNode(entry)->command_object;
    EXPECT_EQ(command->cross_database, 0);
    EXPECT_EQ(command->target_probe, nullptr);
    // With both sides on db2 the insert-select stays one statement, run on db2, with both database
    // prefixes removed.
    EXPECT_EQ(command->command->sql(), " insert into t( a) select b from s");
    EXPECT_EQ(command->command->connection(), &m_db2);
    EXPECT_EQ(command->target_database_name, "db2");
    EXPECT_EQ(command->source_database_name, "db2");
}

// The probe's table and columns go into SQL text: anything but plain names is refused.
TEST_F(SqlRewriterTest, AProbeOfAnythingButPlainNamesFails) {
    ConnectionList.add("db2", &m_db2);
    // The probe is built from the target's table and column names, so a quoted text, an expression
    // or a # table is refused. b$2 passes as a plain name, and an insert with values has no source
    // and builds no probe.
    const std::string refused = failureText(1, 1, "系统错误:000025,第1行1栏");
    const struct {
        const char* program;
        std::string error;
    } cases[] = {
        {"insert into db2.dbo.t ('1 from rdb$database') select a from s", refused},
        {"insert into db2.dbo.t (a + 1) select a from s", refused},
        {"insert into db2.dbo.#t (a) select a from s", refused},
        {"insert into db2.dbo.t (a, b$2) select a, b from s", ""},
        {"insert into db2.dbo.t values (1)", ""},  // no source database: no copy at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(compileError(c.program, &m_own), c.error);
    }
}

TEST_F(SqlRewriterTest, ProbeInsertTargetReadsTheTargetTable) {
    const RewriteCase cases[] = {
        {"insert into t (a, b) select a, b from s", "select a,b from t where 1=0 "},
        {"insert into t select a from s", "select * from t where 1=0 "},
        {"insert into t(a,b) select a, b from s", "select a,b from t where 1=0 "},
        {"insert into t values (1)", ""},
        {"update t set a = 1", ""},
        {"insert into t (a, 'b') select a from s", ""},
        {"insert into t ([a b]) select a from s", ""},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.program);
        Tfun_rec* entry = compileUnprepared(c.program);
        const Tnode_rec* node = firstSqlNode(entry);
        // ProbeInsertTarget works on the token range alone. Without a column list it selects *,
        // and it gives empty text for a values insert, for a statement that is not an insert, and
        // for a column list holding a quoted or bracketed name with a space.
        EXPECT_EQ(ProbeInsertTarget(node->first_token, node->last_token), c.sql);
        FreeFunRec(entry);
    }
}

// The texts are Firebird's: each one prepares and runs on a real database.
TEST_F(SqlRewriterTest, RewrittenTextsRunOnFirebird) {
    // The 'O''Brien' and 'Item #3' rows exercise doubled quotes and a # inside a literal against
    // the rewritten texts.
    testing_support::TempDatabase db(
        "create table orders (id integer, name varchar(20), d timestamp);"
        "insert into orders values (1, 'O''Brien', current_timestamp);"
        "insert into orders values (2, 'Item #3', null)");
    const char* programs[] = {
        "select top 1 * from dbo.orders",
        "declare @a varchar(20)\nselect @a + 'x', isnull(@a, '') + name from orders",
        "declare @n numeric(10,2)\nselect isnull(@n, 0) from orders",
        "select 1",
        "select id from orders where id in (select 1)",
        "select cast(d as datetime), rtrim(name), charindex('B', name), pi() from orders",
        "select id from orders where name = 'O''Brien' and d < getdate()",
        "update orders set name = ltrim(name) where name = 'Item #3'",
        "declare @a int\nselect @a = id from orders",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        Tfun_rec* entry = compile(program);
        // The program compiled without a connection, so its rewritten text is prepared for the
        // first time here, on the real database.
        fb::Query query(&db.connection(), queryOf(firstSqlNode(entry))->sql());
        // After rewriting, getdate is the parameter @@getdate, so it is given a fixed date-time
        // value before execution; other parameters stay null.
        if (fb::Param* now = query.params().find("@@getdate"))
            now->setValue(fb::Value::dateTime(60000));
        // For "select @a = id" the text that runs has no assignment left, only "select id from
        // orders".
        EXPECT_NO_THROW(query.execute());
        FreeFunRec(entry);
    }
}

}  // namespace
