// Table, view, index and constraint statements of programs: the Firebird text each one sends,
// the temporary-table flags, where the statements end, every failure with its text and place,
// and the generated DDL run on a real database.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <iterator>
#include <string>

#include "interpreter/parser.h"
#include "interpreter/sql_rewriter.h"
#include "interpreter/statement_objects.h"
#include "platform/fb/connection.h"
#include "support/temp_database.h"
#include "tree_dump.h"

namespace {

using tree_dump::ParsedProgram;

// The text the first statement of the program sends, as the binder has the rewriter write it.
std::string sentText(const std::string& source) {
    // Parses the whole program but rewrites only its first statement. On a parse error it returns
    // the message behind an "error: " prefix, which never equals an expected SQL text and which
    // run() checks for.
    ParsedProgram parsed(source);
    if (!parsed.error.empty()) return "error: " + parsed.error;
    Tnode_rec* node = parsed.program->first_node;
    ::PrepareNodeSql(parsed.program, node);
    return node->command_object->command->sql();
}

// A program whose first statement is a table, view or index command, and the exact text the
// rewriter makes of it, leading and inner blanks included.
struct SentCase {
    const char* source;
    const char* sql;
};

// Emptied words leave a blank each; "#" names, qualifiers and brackets are gone.
const SentCase kCreateTableCases[] = {
    {"create table #work (id int identity, name nvarchar(50) not null, amount money)",
     " create table work( id int , name varchar( 50) not null , amount money)"},
    {"create table dbo.t (a int null)", " create table t( a int )"},
    {"create table t (d datetime, s smalldatetime, r real, x text, i image, n nchar(2), "
     "v nvarchar(9), m decimal(10,2), b blob, f float, c char(3), dt date)",
     " create table t( d timestamp , s timestamp , r float , x blob , i blob , n char( 2) , v "
     "varchar( 9) , m numeric( 10 , 2) , b blob , f float , c char( 3) , dt date)"},
    {"create table t (a int, primary key (a))", " create table t( a int , primary key( a))"},
    {"create table t (a int, unique (a))", " create table t( a int , unique( a))"},
    {"create table t (a int, constraint ck check (a > 0))",
     " create table t( a int , constraint ck check( a > 0))"},
    {"create table t (a int, primary key (a), constraint fk foreign key (a) references u (b))",
     " create table t( a int , primary key( a) , constraint fk foreign key( a) references u( "
     "b))"},
    // Columns after a table constraint stay columns.
    {"create table t (a int, primary key (a), b int, unique (b), c varchar(3))",
     " create table t( a int , primary key( a) , b int , unique( b) , c varchar( 3))"},
    // A script as SQL Server writes one.
    {"create table [dbo].[t] ([id] [int] identity(1,1) not null, constraint [pk_t] primary key "
     "clustered ([id] asc) with (pad_index = off) on [primary]) on [primary] textimage_on "
     "[primary]",
     " create table t( id int not null , constraint pk_t primary key ( id )   )    "},
    {"create table t (a int, b int, primary key nonclustered (a desc, b))",
     " create table t( a int , b int , primary key ( a  , b))"},
    // Firebird wants the default before not null.
    {"create table t (a int not null default 0, b varchar(5) default 'x' not null, c int default "
     "-1, d float null default 1.5, e int default null)",
     " create table t( a int   default 0 not null , b varchar( 5) default 'x' not null , c int "
     "default - 1 , d float  default 1.5 , e int default null)"},
    {"create table t (a int, b int, c as (a + b), d computed by (a * 2))",
     " create table t( a int , b int , c computed( a + b) , d computed by( a * 2))"},
    {"create table t (d int, day int, primary key (d, day))",
     " create table t( d int , day int , primary key( d , day))"},
    {"create table t (a int, foreign key (a) references [dbo].[u] (b) on delete set null on "
     "update cascade, b int)",
     " create table t( a int , foreign key( a) references u( b) on delete set null on update "
     "cascade , b int)"},
};

// Each further column or constraint in an add list gets its own add, as in "c int , add d varchar(
// 5)". alter column also gains type, and with nocheck leaves blanks where its words were.
const SentCase kAlterTableCases[] = {
    {"alter table t add c int", " alter table t add c int"},
    // Firebird knows neither add column nor drop column.
    {"alter table t add column c int", " alter table t add  c int"},
    {"alter table t drop column c", " alter table t drop  c"},
    {"alter table dbo.t drop c;", " alter table t drop c"},
    {"alter table t drop constraint pk", " alter table t drop constraint pk"},
    {"alter table t add c computed by (a + b)", " alter table t add c computed by( a + b)"},
    {"alter table t add c int, d varchar(5) not null",
     " alter table t add c int , add d varchar( 5) not null"},
    {"alter table t add c int, constraint pk primary key (c)",
     " alter table t add c int , add constraint pk primary key( c)"},
    {"alter table t drop c, add d int, alter e type int",
     " alter table t drop c , add d int , alter e type int"},
    {"alter table t alter column c nvarchar(20)",
     " alter table t alter column c type varchar( 20)"},
    {"alter table t with nocheck add constraint fk foreign key (a) references dbo.u (b) on delete "
     "cascade on update no action",
     " alter table t   add constraint fk foreign key( a) references u( b) on delete cascade on "
     "update no action"},
    {"alter table t add unique (a, b)", " alter table t add unique( a , b)"},
    // The shared table that stands for a temporary table is altered as it is.
    {"alter table #t add c int", " alter table t add c int"},
};

// top n becomes first n and percent is emptied. A select without from gets from rdb$database, the
// one-row Firebird system table, so it has a table to read.
const SentCase kViewCases[] = {
    {"create view v as select top 10 a from t", " create view v as select first 10 a from t"},
    {"create view v as select top 10 percent a from t",
     " create view v as select first 10  a from t"},
    {"create view dbo.v (x, y) as select a, b from t",
     " create view v( x , y) as select a , b from t"},
    {"alter view [v] as select 1", " alter view v as select 1 from rdb$database "},
};

// Compares each case's rewritten text exactly and traces its source, so a parse error shows up as
// the "error: " text in the mismatch.
void expectSent(const SentCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].source);
        EXPECT_EQ(sentText(cases[i].source), cases[i].sql);
    }
}

// The create, alter and view tables run as separate tests, so a failure names the statement kind.
TEST(TableStatements, CreateTableSendsFirebirdDdl) {
    expectSent(kCreateTableCases, std::size(kCreateTableCases));
}

TEST(TableStatements, AlterTableSendsFirebirdDdl) {
    expectSent(kAlterTableCases, std::size(kAlterTableCases));
}

TEST(TableStatements, ViewsSendFirstForTop) { expectSent(kViewCases, std::size(kViewCases)); }

// The same shape as the parse cases of the statement-form tests: a source and its exact tree dump.
struct TreeCase {
    const char* source;
    const char* tree;
};

// Where each statement ends, its kind and its temporary-table flags.
const TreeCase kTreeCases[] = {
    {"create table #work (a int)",
     "command L1 'create'1:1..';'*1:14 cmd create#=work tmp = create table work(a int) ;*\n"},
    {"create table dbo.#w (a int)",
     "command L1 'create'1:1..';'*1:14 cmd create#=w tmp = create table w(a int) ;*\n"},
    {"alter table #t add c int",
     "command L1 'alter'1:1..';'*1:22 cmd = alter table t add c int ;*\n"},
    {"drop table #work",
     "command L1 'drop'1:1..';'*1:12 cmd drop#=work tmp = drop table #work ;*\n"},
    // Switching constraints on or off is no Firebird statement: it runs nothing.
    {"alter table t nocheck constraint all;",
     "constraint L1 'alter'1:1..';'1:37 cmd = alter table t  constraint all ;\n"},
    {"alter table t with check check constraint ck\nselect 1",
     "constraint L1 'alter'1:1..';'*1:43 cmd = alter table t    constraint ck ;*\n"
     "select L2 'select'2:1..';'*2:8 sql = select 1 ;*\n"},
    // Storage options end at the next statement, also one that begins with a variable.
    {"create table t (a int) on [primary]\nselect 1",
     "command L1 'create'1:1..';'*1:27 cmd = create table t(a int)   ;*\n"
     "select L2 'select'2:1..';'*2:8 sql = select 1 ;*\n"},
    {"create table t (a int)\n@b = 1",
     "command L1 'create'1:1..';'*1:14 cmd = create table t(a int) ;*\n"
     "expr L2 '@b'2:1..';'*2:6 = @b = 1 ;*\n"},
    {"alter table t add c int primary key (c)\ngo",
     "command L1 'alter'1:1..';'*1:33 cmd = alter table t add c int primary key(c) ;*\n"
     "go L2 'go'2:1..'go'2:1 = go\n"},
    {"begin\ncreate table t (a int)\nalter table t drop a\nend",
     "block L1 -..-\n"
     "  child: command L2 'create'2:1..';'*2:14 cmd = create table t(a int) ;*\n"
     "  child: command L3 'alter'3:1..';'*3:20 cmd = alter table t drop a ;*\n"},
    {"create view v as\nselect a\nfrom t",
     "command L1 'create'1:1..';'*3:6 cmd = create view v as select a from t ;*\n"},
};

// Each case must parse without error and give exactly the tree shown, which fixes where one
// statement stops and the next starts.
TEST(TableStatements, EndWhereTheNextStatementBegins) {
    for (const TreeCase& c : kTreeCases) {
        SCOPED_TRACE(c.source);
        ParsedProgram parsed(c.source);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.tree(), c.tree);
    }
}

// Every # is dropped from the name, not just the leading one, so [#order#s] gives orders; the
// brackets and the dbo qualifier go as well.
TEST(TableStatements, TheTemporaryNameIsTheNameWithoutHash) {
    ParsedProgram parsed("create table [dbo].[#order#s] (a int)");
    ASSERT_EQ(parsed.error, "");
    const Tcmd_rec* command = parsed.program->first_node->command_object;
    // A create sets the create flag and the general temporary flag and leaves the drop flag at 0.
    EXPECT_EQ(command->temporary_create, 1);
    EXPECT_EQ(command->temporary_drop, 0);
    EXPECT_EQ(command->temporary_flag, 1);
    EXPECT_EQ(command->temporary_name, "orders");
}

// A failing table or view program and its exact error text.
struct ErrorCase {
    const char* source;
    const char* error;
};

// Column definitions and clauses name only the program; constraints, key lists, rules and
// views the statement's place too; an unknown type word is the type parser's text alone.
const ErrorCase kErrors[] = {
    {"create table", "p_test \r\ntable定义错误! 在 第1行8栏"},
    {"alter table;", "p_test \r\ntable定义错误! 在 第1行7栏"},
    {"create table\ngo", "p_test \r\ntable定义错误! 在 第1行8栏"},
    {"create table t", "p_test \r\n参数申请错误,第1行8栏"},
    {"create table t ()", "p_test \r\n参数申请错误,第1行8栏"},
    {"create table t (a)", "p_test \r\n参数类型语法错误,第1行"},
    {"create table t (\n  a int,\n  b\n)", "p_test \r\n参数类型语法错误,第3行"},
    {"create table t (a int,)", "p_test \r\n参数类型语法错误,第1行"},
    {"create table t (, a int)", "p_test \r\n参数类型语法错误,第1行"},
    {"create table t (a int b int)", "p_test \r\n参数申请错误,第1行23栏"},
    {"create table t (a int foo)", "p_test \r\n参数申请错误,第1行23栏"},
    {"create table t (a int not)", "p_test \r\n参数申请错误,第1行23栏"},
    {"create table t (a 5)", "p_test \r\n参数申请错误,第1行19栏"},
    {"create table t (5 int)", "p_test \r\n参数申请错误,第1行17栏"},
    {"create table t (a int default getdate())", "p_test \r\n参数申请错误,第1行31栏"},
    {"create table t (a int default)", "p_test \r\n参数申请错误,第1行23栏"},
    {"create table t (a foo)", "未知的变量类型:foo 在 第1行19栏"},
    {"create table t (a varchar(x))", "变量类型长度申明错误,第1行,类型:varchar"},
    {"create table t (a int, b computed as (a))", "p_test \r\n语法错误,第1行8栏"},
    // An inline key has no column list.
    {"create table t (a int primary key)", "p_test 第1行1栏\r\n语法错误,第1行31栏"},
    {"create table t (a int, primary (a))", "p_test 第1行1栏\r\n语法错误,第1行32栏"},
    {"create table t (a int, primary key (a,))", "p_test 第1行1栏\r\n语法错误,第1行32栏"},
    {"create table t (a int, primary key (a b))", "p_test 第1行1栏\r\n语法错误,第1行39栏"},
    {"create table t (a int, primary key (5))", "p_test 第1行1栏\r\n语法错误,第1行37栏"},
    {"create table t (a int, unique)", "p_test 第1行1栏\r\n语法错误,第1行24栏"},
    {"create table t (a int, check a > 0)", "p_test 第1行1栏\r\n语法错误,第1行24栏"},
    {"create table t (a int, constraint)", "p_test 第1行1栏\r\n语法错误,第1行24栏"},
    {"create table t (a int, constraint ck)", "p_test 第1行1栏\r\n语法错误,第1行35栏"},
    {"create table t (a int, constraint, b int)", "p_test 第1行1栏\r\n语法错误,第1行24栏"},
    {"alter table t add constraint;", "p_test 第1行1栏\r\n语法错误,第1行19栏"},
    {"create table t (a int, constraint ck foo (a))", "p_test 第1行1栏\r\n语法错误,第1行38栏"},
    {"create table t (a int, foreign (a))", "p_test 第1行1栏\r\n语法错误,第1行24栏"},
    {"create table t (a int, foreign key (a))", "p_test 第1行1栏\r\n语法错误,第1行32栏"},
    {"create table t (a int, foreign key (a) refs u (b))", "p_test 第1行1栏\r\n语法错误,第1行40栏"},
    {"create table t (a int, foreign key (a) references)", "p_test 第1行1栏\r\n语法错误,第1行40栏"},
    {"create table t (a int, foreign key (a) references, b int)",
     "p_test 第1行1栏\r\n语法错误,第1行40栏"},
    {"create table t (a int, foreign key (a) references u)",
     "p_test 第1行1栏\r\n语法错误,第1行51栏"},
    {"create table t (a int, foreign key (a) references u (b) on delete set default)",
     "p_test 第1行1栏\r\n语法错误,第1行71栏"},
    {"create table t (a int, foreign key (a) references u (b) on delete no null)",
     "p_test 第1行1栏\r\n语法错误,第1行70栏"},
    {"create table t (a int, foreign key (a) references u (b) on insert cascade)",
     "p_test 第1行1栏\r\n语法错误,第1行60栏"},
    {"create table t (a int, foreign key (a) references u (b) on delete)",
     "p_test 第1行1栏\r\n语法错误,第1行60栏"},
    {"create table t (a int, foreign key (a) references u (b) cascade)",
     "p_test 第1行1栏\r\n语法错误,第1行57栏"},
    {"alter table t", "p_test \r\n参数类型语法错误,第1行"},
    {"alter table t;", "p_test \r\n参数类型语法错误,第1行"},
    {"alter table t\nselect 1", "p_test \r\n参数类型语法错误,第2行"},
    {"alter table t add", "p_test \r\n语法错误,第1行7栏"},
    {"alter table t alter;", "p_test \r\n语法错误,第1行7栏"},
    {"alter table t drop", "p_test \r\n语法错误,第1行7栏"},
    {"alter table t drop constraint", "p_test \r\n语法错误,第1行7栏"},
    {"alter table t drop c d", "p_test \r\n参数申请错误,第1行22栏"},
    {"alter table t drop c, d", "p_test \r\n参数申请错误,第1行23栏"},
    {"alter table t add c int,", "p_test \r\n参数类型语法错误,第1行"},
    {"alter table t add c computed as (a)", "p_test \r\n语法错误,第1行7栏"},
    {"alter table t add c computed (a + b)", "未知的变量类型:computed 在 第1行21栏"},
    {"alter table t alter column c type foo", "未知的变量类型:foo 在 第1行35栏"},
    {"alter table t add constraint fk foreign key (a) references u (b) on delete cascade on "
     "update set default",
     "p_test 第1行1栏\r\n语法错误,第1行98栏"},
    {"create view v with schemabinding as select a from t",
     "p_test 第1行1栏\r\n视图语法错误,第1行20栏"},
    {"create view v as select", "p_test 第1行1栏\r\nselect语句缺少对应的结束语句,第1行18栏"},
};

// Only the error text is compared, and the place points at the token where the parse gave up. In
// create table t (a int b int) that is the b at column 23, in a int default getdate() the getdate
// at column 31. In a int primary key it is the key at column 31, since an inline key takes no
// column list.
TEST(TableStatements, FailWithTheTextAndPlace) {
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(c.source);
        ParsedProgram parsed(c.source);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// The statements a program may write, sent to a real database: Firebird must accept every
// text they become and give the tables what the program asked for.
class TableStatementsOnFirebird : public ::testing::Test {
protected:
    // Tables the orders table refers to: customers for its customer key and regions for its region
    // key.
    static constexpr const char* kSchema =
        "create table customers (name varchar(40) not null primary key);"
        "create table regions (code varchar(20) not null primary key)";

    // Turns a program statement into the text it sends and stops if that text is an error, then
    // runs it directly. A Firebird refusal becomes a test failure that shows both the SQL and the
    // database message.
    void run(const std::string& source) {
        SCOPED_TRACE(source);
        const std::string sql = sentText(source);
        // rfind with position 0 only looks at the start, so this asserts the text does not begin
        // with "error: ".
        ASSERT_NE(sql.rfind("error: ", 0), 0u) << sql;
        try {
            m_database.connection().executeDirect(sql);
        } catch (const std::exception& e) {
            // FAIL returns from this helper only; the calling test goes on with its next run.
            FAIL() << sql << "\n" << e.what();
        }
    }

    // The tests read the result of executeDirect on a select as the number of rows it yields, so
    // each check below counts matching catalog or table rows.
    std::uint64_t rows(const std::string& select) {
        return m_database.connection().executeDirect(select);
    }

    // Counts the constraints of one type on ORDERS. The name is upper case because Firebird stores
    // unquoted names that way.
    std::uint64_t constraints(const std::string& type) {
        return rows(
            "select 1 from rdb$relation_constraints where rdb$relation_name = 'ORDERS' and "
            "rdb$constraint_type = '" +
            type + "'");
    }

    // True when the database throws on the statement, so a rule that rejects a row reads as
    // refused.
    bool refused(const std::string& sql) {
        try {
            m_database.connection().executeDirect(sql);
        } catch (const std::exception&) {
            return true;
        }
        return false;
    }

    // Each test gets its own fixture, hence a fresh database holding only the schema above.
    testing_support::TempDatabase m_database{kSchema};
};

// One large create, then alters, an index and a view, each of which Firebird must accept; the
// catalog and some sample rows then check what they built.
TEST_F(TableStatementsOnFirebird, AcceptsTheGeneratedDdl) {
    run("create table [dbo].[orders] (\n"
        "  [id] [int] identity(1,1) not null,\n"
        "  [customer] nvarchar(40) not null default 'nobody',\n"
        "  [placed] datetime null,\n"
        "  [amount] decimal(10,2) default -1,\n"
        "  [total] as ([amount] * 2),\n"
        "  twice computed by (amount + amount),\n"
        "  [note] text,\n"
        "  constraint [pk_orders] primary key clustered ([id] asc) with (pad_index = off) on "
        "[primary],\n"
        "  unique nonclustered (customer, placed desc),\n"
        "  constraint ck_amount check (amount >= -1),\n"
        "  foreign key (customer) references dbo.customers (name) on delete cascade on update no "
        "action,\n"
        "  flag char(1)\n"
        ") on [primary]");
    run("alter table orders add column region varchar(10), weight float");
    run("alter table orders drop column weight");
    run("alter table orders alter column region nvarchar(20)");
    run("alter table orders add constraint fk_region foreign key (region) references regions "
        "(code) on delete set null on update cascade");
    run("alter table orders add shipped smalldatetime, amount3 computed by (amount * 3)");
    run("create index ix_orders_placed on orders (placed)");
    run("create view big_orders (id, amount) as select top 5 id, amount from orders where "
        "amount > 100");

    // Eleven fields: eight from the create, plus region and weight, minus weight, plus shipped and
    // amount3.
    EXPECT_EQ(rows("select 1 from rdb$relation_fields where rdb$relation_name = 'ORDERS'"), 11u);
    EXPECT_EQ(rows("select 1 from rdb$relation_fields where rdb$relation_name = 'ORDERS' and "
                   "rdb$field_name = 'WEIGHT'"),
              0u);
    // The two foreign keys are customer from the create and fk_region from the alter.
    EXPECT_EQ(constraints("PRIMARY KEY"), 1u);
    EXPECT_EQ(constraints("UNIQUE"), 1u);
    EXPECT_EQ(constraints("FOREIGN KEY"), 2u);
    EXPECT_EQ(constraints("CHECK"), 1u);
    EXPECT_EQ(rows("select 1 from rdb$indices where rdb$index_name = 'IX_ORDERS_PLACED'"), 1u);
    EXPECT_EQ(rows("select 1 from rdb$relations where rdb$relation_name = 'BIG_ORDERS' and "
                   "rdb$view_blr is not null"),
              1u);

    // The defaults, the computed columns, the check and the referential rules work.
    m_database.run(
        "insert into customers (name) values ('ann');"
        "insert into regions (code) values ('north');"
        "insert into orders (id, customer, region) values (1, 'ann', 'north');"
        "insert into orders (id, customer, placed, amount) values (2, 'ann', current_timestamp, "
        "200)");
    // Order 1 gave no amount, so the default -1 applies: total and twice are -2 and amount3 is -3.
    EXPECT_EQ(rows("select 1 from orders where id = 1 and amount = -1 and total = -2 and twice "
                   "= -2 and amount3 = -3"),
              1u);
    // Only order 2, with an amount of 200, passes the view's amount > 100.
    EXPECT_EQ(rows("select 1 from big_orders"), 1u);
    // An amount of -5 breaks ck_amount, which asks for amount >= -1.
    EXPECT_TRUE(
        refused("insert into orders (id, customer, placed, amount) values (3, 'ann', "
                "current_date, -5)"));
    // bob is not in customers, so the foreign key rejects the row.
    EXPECT_TRUE(
        refused("insert into orders (id, customer, placed) values (4, 'bob', current_timestamp)"));
    // on update cascade carries the new code into order 1.
    m_database.run("update regions set code = 'south'");
    EXPECT_EQ(rows("select 1 from orders where region = 'south'"), 1u);
    // on delete set null clears order 1's region.
    m_database.run("delete from regions");
    EXPECT_EQ(rows("select 1 from orders where id = 1 and region is null"), 1u);
    // on delete cascade from customers removes both orders.
    m_database.run("delete from customers");
    EXPECT_EQ(rows("select 1 from orders"), 0u);
}

// Adds and drops constraints across statements, including one alter that drops and adds at once
// and a qualified name with a trailing ";".
TEST_F(TableStatementsOnFirebird, DropsAndAddsConstraints) {
    run("create table orders (id int not null, customer varchar(40), constraint pk_orders primary "
        "key (id))");
    run("alter table orders add constraint fk_customer foreign key (customer) references "
        "customers (name)");
    EXPECT_EQ(constraints("FOREIGN KEY"), 1u);
    // A drop and an add in one alter are sent and run as a single statement.
    run("alter table orders drop constraint fk_customer, add unique (customer)");
    EXPECT_EQ(constraints("FOREIGN KEY"), 0u);
    EXPECT_EQ(constraints("UNIQUE"), 1u);
    // The dbo qualifier and the ";" are removed before sending, as in the alter cases.
    run("alter table dbo.orders drop constraint pk_orders;");
    EXPECT_EQ(constraints("PRIMARY KEY"), 0u);
}

}  // namespace
