// The object actions' statements and ALTER scripts against real databases: each ALTER script
// is run and the catalog must be as it was before.
#include "workbench/object_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "foundation/ddl_text.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"
#include "workbench/qt_text.h"
#include "workbench/script_runner.h"

using testing_support::TempDatabase;

namespace {

// Every row of a catalog select, fields joined by "|".
std::vector<std::string> catalogLines(fb::Connection& connection, const std::string& sql,
                                      const std::string& name) {
    fb::Query query(&connection, sql);
    query.params().byName("name").setValue(fb::Value::text(name));
    std::vector<std::string> lines;
    for (const fb::Row& row : query.open().rows) {
        std::string line;
        for (const fb::Value& value : row) line += value.toText() + "|";
        lines.push_back(line);
    }
    return lines;
}

// Generated domain names (RDB$n) change with every ALTER, so they are left out.
constexpr const char* kParameterCatalogSql =
    "select trim(a.RDB$PARAMETER_NAME), a.RDB$PARAMETER_TYPE, a.RDB$PARAMETER_NUMBER, "
    "a.RDB$NULL_FLAG, a.RDB$DEFAULT_SOURCE, a.RDB$PARAMETER_MECHANISM, "
    "case when a.RDB$FIELD_SOURCE starting with 'RDB$' then '' else trim(a.RDB$FIELD_SOURCE) "
    "end, trim(a.RDB$RELATION_NAME), trim(a.RDB$FIELD_NAME), b.RDB$FIELD_TYPE, "
    "b.RDB$FIELD_SUB_TYPE, b.RDB$CHARACTER_LENGTH, b.RDB$FIELD_PRECISION, b.RDB$FIELD_SCALE, "
    "b.RDB$CHARACTER_SET_ID, coalesce(a.RDB$COLLATION_ID, b.RDB$COLLATION_ID), "
    "p.RDB$PROCEDURE_SOURCE from RDB$PROCEDURES p "
    "left join RDB$PROCEDURE_PARAMETERS a on a.RDB$PROCEDURE_NAME = p.RDB$PROCEDURE_NAME "
    "left join RDB$FIELDS b on a.RDB$FIELD_SOURCE = b.RDB$FIELD_NAME "
    "where p.RDB$PROCEDURE_NAME = :name "
    "order by a.RDB$PARAMETER_TYPE, a.RDB$PARAMETER_NUMBER";

constexpr const char* kViewCatalogSql =
    "select trim(f.RDB$FIELD_NAME), f.RDB$FIELD_POSITION, r.RDB$VIEW_SOURCE "
    "from RDB$RELATION_FIELDS f join RDB$RELATIONS r on r.RDB$RELATION_NAME = "
    "f.RDB$RELATION_NAME where f.RDB$RELATION_NAME = :name order by f.RDB$FIELD_POSITION";

constexpr const char* kTriggerCatalogSql =
    "select trim(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
    "RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE from RDB$TRIGGERS where RDB$TRIGGER_NAME = :name";

constexpr const char* kObjectsDdl =
    "create domain D_MONEY numeric(15,2) default 0 not null;"
    "create domain D_TEXT varchar(8) character set win1252;"
    "create table T1 (ID integer not null primary key, NAME varchar(30), AMOUNT numeric(12,3));"
    "create table \"lower t\" (\"lower c\" integer)";

// A database record on the fixture's dialect-3 file, connected as the workbench connects: its
// statements speak dialect 2 unless they ask for the database's own.
class ObjectScriptsTest : public ::testing::Test {
protected:
    TempDatabase db{kObjectsDdl};

    void TearDown() override { FreeDatabaseRecs(); }

    Tdatabase_rec& record() {
        Tdatabase_rec& rec = GetDatabaseRec("ObjectsDb", 0);
        if (!rec.connection.connected()) {
            std::string error;
            ConnectDbExpress(rec.connection, "", db.file(), db.user(), db.password(), error);
            EXPECT_EQ(error, "");
        }
        return rec;
    }

    // Runs a script as an editor tab does; the memo is empty when it ran.
    std::string runScript(Tdatabase_rec& rec, const std::string& script) {
        std::string memo;
        RunScript(&rec, ScriptSource{toQString(script).toStdU16String()}, nullptr, memo,
                  ScriptCommit::AutoDdl);
        return memo;
    }

    // Creates the object, builds its script on the record, runs the script there and compares
    // the catalog's rows before and after.
    template <typename BuildScript>
    void roundTrip(const std::string& ddl, const std::string& name, const char* catalogSql,
                   BuildScript build) {
        db.connection().executeDirect(ddl);
        const std::vector<std::string> before = catalogLines(db.connection(), catalogSql, name);
        ASSERT_FALSE(before.empty());
        Tdatabase_rec& rec = record();
        const std::string script = build(rec.connection, name);
        SCOPED_TRACE(script);
        std::string memo;
        ASSERT_TRUE(RunScript(&rec, ScriptSource{toQString(script).toStdU16String()}, nullptr, memo,
                              ScriptCommit::AutoDdl))
            << memo;
        EXPECT_EQ(catalogLines(db.connection(), catalogSql, name), before);
    }
};

struct ProcedureCase {
    const char* ddl;
    const char* name;
};

// Defaults must come last among the inputs; the names are not in alphabetical order, so a
// script in any other than the declared order would reorder the parameters.
const ProcedureCase kProcedureCases[] = {
    {"create procedure P_NUMERIC (Z numeric(15,2), Y decimal(9,3), X numeric(4,1), "
     "W decimal(18,4) not null, V varchar(20) not null = 'x', U integer default 5, "
     "T numeric(15,2) = -1.25) returns (S numeric(18,4), R double precision not null) "
     "as begin S = Z; R = 1; suspend; end",
     "P_NUMERIC"},
    {"create procedure P_MANY (P12 smallint, P11 integer, P10 bigint, P09 float, "
     "P08 double precision, P07 char(3), P06 varchar(40), P05 blob sub_type 1, "
     "P04 blob sub_type 0, P03 timestamp, P02 numeric(9,2), P01 decimal(3,1), P00 boolean, "
     "PV varchar(10) character set WIN1252) returns (O2 integer, O1 varchar(5)) "
     "as begin O2 = P11; O1 = 'a'; suspend; end",
     "P_MANY"},
    {"create procedure P_DATE_NUMERIC (D date, N numeric(15,2), T time = '10:00') returns "
     "(R date, M numeric(18,4)) as begin R = D + 1; M = N; suspend; end",
     "P_DATE_NUMERIC"},
    {"create procedure P_NO_OUTPUT (A integer) as begin end", "P_NO_OUTPUT"},
    {"create procedure P_NO_PARAMS as declare x integer; begin x = 1; end", "P_NO_PARAMS"},
    {"create procedure P_DOMAINS (M D_MONEY, N type of D_MONEY, C type of column T1.NAME, "
     "D date, E time) returns (F D_MONEY) as begin F = M; suspend; end",
     "P_DOMAINS"},
    {"create procedure \"proc 中文\" (\"lower p\" integer, \"名称\" varchar(10) = '甲') "
     "returns (\"Out\" integer) as begin \"Out\" = \"lower p\"; suspend; end",
     "proc 中文"},
    {"create procedure P_COLLATIONS (B varchar(5) character set win1251 not null collate "
     "pxw_cyrl, C D_TEXT collate win_ptbr, E D_TEXT, A varchar(5) collate unicode_ci = 'a') "
     "returns (R varchar(5) collate unicode_ci, S blob sub_type 1 "
     "character set win1252 collate win_ptbr) as begin R = A; suspend; end",
     "P_COLLATIONS"},
    // Sources ending in a line comment: a default and the body.
    {"create procedure P_COMMENTS (A integer = 8 -- eight\n, B integer default 1 -- one\n) "
     "returns (R integer) as begin R = A; suspend; end -- done",
     "P_COMMENTS"},
};

TEST_F(ObjectScriptsTest, ProcedureAlterScriptKeepsTheParameters) {
    for (const ProcedureCase& c : kProcedureCases) {
        SCOPED_TRACE(c.name);
        roundTrip(c.ddl, c.name, kParameterCatalogSql, ProcedureAlterScript);
    }
}

TEST_F(ObjectScriptsTest, ProcedureAlterScriptLayout) {
    db.connection().executeDirect(
        "create procedure P1 (B numeric(15,2), A varchar(5) not null = 'q') "
        "returns (R integer) as begin R = 1; suspend; end");
    db.connection().executeDirect("create procedure P2 (A integer) as begin end");
    fb::Connection& connection = record().connection;
    EXPECT_EQ(ProcedureAlterScript(connection, "P1"),
              "SET TERM ^;\r\nALTER PROCEDURE P1(\r\nB NUMERIC(15,2),\r\nA VARCHAR(5) NOT NULL "
              "= 'q'\r\n) \r\nRETURNS (R INTEGER) \r\n AS \r\nbegin R = 1; suspend; end ^\r\n"
              "SET TERM ;^");
    // Without outputs there is no RETURNS line.
    EXPECT_EQ(ProcedureAlterScript(connection, "P2"),
              "SET TERM ^;\r\nALTER PROCEDURE P2(\r\nA INTEGER\r\n) \r\n AS \r\nbegin end ^\r\n"
              "SET TERM ;^");
}

TEST_F(ObjectScriptsTest, ScriptsOfMissingObjectsRaise) {
    fb::Connection& connection = record().connection;
    const struct {
        std::string (*build)(fb::Connection&, const std::string&);
        const char* what;
    } cases[] = {{ProcedureAlterScript, "procedure"},
                 {ViewAlterScript, "view"},
                 {TriggerAlterScript, "trigger"},
                 {ViewSource, "view source"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.build(connection, "NOT_THERE");
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), "对象不存在:NOT_THERE");
        }
    }
}

struct ViewCase {
    const char* ddl;
    const char* name;
};

// The column lists name the columns otherwise than the selects do.
const ViewCase kViewCases[] = {
    {"create view V_PLAIN (K, LABEL) as select ID, NAME from T1", "V_PLAIN"},
    {"create view V_QUOTED (K, \"lower k\", \"中文 列\") as select ID, NAME, ID + 1 from T1",
     "V_QUOTED"},
    {"create view \"view 视图\" (\"c\") as select \"lower c\" from \"lower t\"", "view 视图"},
    {"create view V_NO_LIST as select ID, AMOUNT from T1", "V_NO_LIST"},
    {"create view V_COMMENT as select ID from T1 -- ids", "V_COMMENT"},
};

TEST_F(ObjectScriptsTest, ViewAlterScriptKeepsTheColumnNames) {
    for (const ViewCase& c : kViewCases) {
        SCOPED_TRACE(c.name);
        roundTrip(c.ddl, c.name, kViewCatalogSql, ViewAlterScript);
    }
    EXPECT_EQ(ViewAlterScript(record().connection, "V_QUOTED"),
              "ALTER VIEW V_QUOTED (K, \"lower k\", \"中文 列\") AS select ID, NAME, ID + 1 from "
              "T1 ;");
}

struct TriggerCase {
    const char* ddl;
    const char* name;
};

const TriggerCase kTriggerCases[] = {
    {"create trigger TR_BIU for T1 active before insert or update position 3 as "
     "begin new.NAME = upper(new.NAME); end",
     "TR_BIU"},
    {"create trigger TR_AD for T1 inactive after delete position 0 as begin end", "TR_AD"},
    {"create trigger TR_ALL for T1 before update or delete or insert position 7 as "
     "declare n integer; begin n = 1; end",
     "TR_ALL"},
    {"create trigger TR_CONNECT active on connect position 2 as begin end", "TR_CONNECT"},
    {"create trigger TR_DDL before create table as begin end", "TR_DDL"},
    {"create trigger \"trigger 中文\" for \"lower t\" after insert as begin end", "trigger 中文"},
    {"create trigger TR_COMMENT for T1 before insert as\nbegin\n  new.NAME = 'x';\nend -- note",
     "TR_COMMENT"},
};

TEST_F(ObjectScriptsTest, TriggerAlterScriptKeepsTheTrigger) {
    for (const TriggerCase& c : kTriggerCases) {
        SCOPED_TRACE(c.name);
        roundTrip(c.ddl, c.name, kTriggerCatalogSql, TriggerAlterScript);
    }
}

TEST(TriggerEventClause, DecodesTheTriggerType) {
    const struct {
        std::int64_t type;
        const char* clause;
    } cases[] = {
        {1, "BEFORE INSERT"},
        {2, "AFTER INSERT"},
        {3, "BEFORE UPDATE"},
        {4, "AFTER UPDATE"},
        {5, "BEFORE DELETE"},
        {6, "AFTER DELETE"},
        {17, "BEFORE INSERT OR UPDATE"},
        {25, "BEFORE INSERT OR DELETE"},
        {113, "BEFORE INSERT OR UPDATE OR DELETE"},
        {114, "AFTER INSERT OR UPDATE OR DELETE"},
        {8192, ""},
        {8196, ""},
        {16384 + 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(TriggerEventClause(c.type), c.clause);
    }
}

// Rows as the catalog datasets give them.
ObjectRow tableRow(const std::string& table) {
    ObjectRow row;
    row.table = table;
    return row;
}
ObjectRow namedRow(const std::string& name, const std::string& table = {},
                   const std::string& indexType = {}) {
    ObjectRow row;
    row.name = name;
    row.table = table;
    row.indexType = indexType;
    return row;
}

TEST(DropStatement, WritesTheStatementOfEachKind) {
    const struct {
        std::uint8_t kind;
        ObjectRow row;
        int dialect;
        const char* statement;
    } cases[] = {
        {obj_kind::Table, tableRow("T1"), 2, " DROP TABLE T1 ;"},
        {obj_kind::Table, tableRow("ab"), 3, " DROP TABLE \"ab\" ;"},
        {obj_kind::Table, tableRow("a b 中文"), 3, " DROP TABLE \"a b 中文\" ;"},
        {obj_kind::Table, tableRow("ORDER"), 3, " DROP TABLE \"ORDER\" ;"},
        {obj_kind::Table, tableRow("q\"t"), 3, " DROP TABLE \"q\"\"t\" ;"},
        {obj_kind::View, namedRow("V1"), 2, "DROP VIEW V1"},
        {obj_kind::Index, namedRow("PK_1", "T1", "PRIMARY KEY"), 2,
         "ALTER TABLE T1 DROP CONSTRAINT PK_1 ;"},
        {obj_kind::Index, namedRow("uq", "t 1", "UNIQUE"), 3,
         "ALTER TABLE \"t 1\" DROP CONSTRAINT \"uq\" ;"},
        {obj_kind::Index, namedRow("IX_1", "T1", ""), 2, "DROP INDEX IX_1"},
        {obj_kind::Check, namedRow("CK_1", "T1"), 2, "ALTER TABLE T1 DROP CONSTRAINT CK_1 ;"},
        {obj_kind::ForeignKey, namedRow("FK_1", "T1"), 2, "ALTER TABLE T1 DROP CONSTRAINT FK_1 ;"},
        {obj_kind::Trigger, namedRow("触发"), 3, "DROP TRIGGER \"触发\" ;"},
        {obj_kind::Procedure, namedRow("P1"), 2, "DROP PROCEDURE P1 ;"},
        {obj_kind::Function, namedRow("F1"), 2, "DROP EXTERNAL FUNCTION F1 ;"},
        {obj_kind::Exception, namedRow("E1"), 2, "DROP EXCEPTION E1 ;"},
        {obj_kind::Generator, namedRow("G1"), 2, "DROP GENERATOR G1 ;"},
        {obj_kind::Program, namedRow("it's"), 2, "DELETE FROM P_OBJECT WHERE OBJ_NAME='it''s' ;"},
        {obj_kind::None, namedRow("X"), 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(DropStatement(c.kind, c.row, c.dialect), c.statement);
    }
}

TEST(DropStatement, RefusesNamesTheDialectCannotWrite) {
    EXPECT_THROW(DropStatement(obj_kind::Table, tableRow("ab"), 1), InvalidObjectNameError);
}

TEST_F(ObjectScriptsTest, DropOfQuotedNamesOnTheWorkbenchConnection) {
    db.run(
        "create table \"ab\" (x integer); create table \"AB\" (x integer); "
        "create table \"a b 中文\" (x integer)");
    fb::Connection& connection = record().connection;
    const int dialect = connection.databaseDialect();
    EXPECT_EQ(dialect, 3);
    for (const char* table : {"ab", "a b 中文"})
        ExecuteObjectStatement(connection, DropStatement(obj_kind::Table, tableRow(table), dialect),
                               dialect);
    const std::vector<std::string> left = catalogLines(
        db.connection(),
        "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 and "
        "RDB$RELATION_NAME <> :name order by 1",
        "T1");
    EXPECT_EQ(left, (std::vector<std::string>{"AB|", "lower t|"}));
}

TEST_F(ObjectScriptsTest, FindObjectRowMatchesExactly) {
    db.run("create table \"ab\" (x integer); create table \"AB\" (x integer)");
    Tdatabase_rec& rec = record();
    OpenCatalogDataset(rec, CatalogCategory::Tables);
    dataset::DataSet& tables = rec.dataset(CatalogCategory::Tables);
    for (const char* name : {"ab", "AB", "T1", "lower t"}) {
        SCOPED_TRACE(name);
        const int recNo = FindObjectRow(tables, name, "");
        ASSERT_GT(recNo, 0);
        EXPECT_EQ(ReadObjectRow(tables, recNo, obj_kind::Table).table, name);
    }
    EXPECT_EQ(FindObjectRow(tables, "Ab", ""), 0);
    EXPECT_EQ(FindObjectRow(tables, "T1", "T1"), 0);
}

TEST_F(ObjectScriptsTest, ReadObjectRowOfAnIndex) {
    Tdatabase_rec& rec = record();
    OpenCatalogDataset(rec, CatalogCategory::Indexes);
    dataset::DataSet& indexes = rec.dataset(CatalogCategory::Indexes);
    // The catalog lists the system tables' keys too.
    int recNo = 1;
    while (recNo <= indexes.recordCount() &&
           ReadObjectRow(indexes, recNo, obj_kind::Index).table != "T1")
        ++recNo;
    ASSERT_LE(recNo, indexes.recordCount());
    const ObjectRow row = ReadObjectRow(indexes, recNo, obj_kind::Index);
    EXPECT_FALSE(row.name.empty());
    EXPECT_EQ(row.indexType, "PRIMARY KEY");
    EXPECT_EQ(DropStatement(obj_kind::Index, row, 2),
              "ALTER TABLE T1 DROP CONSTRAINT " + row.name + " ;");
}

TEST(QueryRowCount, AnythingButAPositiveWholeNumberIs200) {
    const struct {
        const char* answer;
        const char* count;
    } cases[] = {{"15", "15"},   {" 7 ", "7"},   {"0", "200"},  {"-3", "200"},
                 {"abc", "200"}, {"1.5", "200"}, {"200", "200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(QueryRowCount(c.answer), c.count);
    }
    EXPECT_EQ(QueryStatement("T1", "15", 2), "SELECT FIRST 15 * FROM T1");
    EXPECT_EQ(QueryStatement("lower t", "200", 3), "SELECT FIRST 200 * FROM \"lower t\"");
}

TEST(DeleteQuestion, NumbersTheNames) {
    EXPECT_EQ(DeleteQuestion(false, {"T1", "T1.PK_1"}),
              "是否删除所选的 2个对象?\r\n\r\n0001    T1\r\n0002    T1.PK_1");
    EXPECT_EQ(DeleteQuestion(true, {"a"}), "是否删除所选的 1个脚本?\r\n\r\n0001    a");
    EXPECT_EQ(DisplayName("PK_1  ", "T1  "), "T1.PK_1");
    // A leading blank is part of the name: " T1" is another table than T1.
    EXPECT_EQ(DisplayName("PK_1  ", " T1 "), " T1.PK_1");
    EXPECT_EQ(DisplayName("T1", ""), "T1");
}

TEST(Templates, AreRunnableTexts) {
    EXPECT_EQ(
        ViewCreateTemplate(),
        "CREATE VIEW /*视图名称*/ \r\nAS \r\nSELECT /*字段 as 别名,*/\r\n FROM /*查询表名*/ ;");
    const std::string procedure = ProcedureCreateTemplate();
    EXPECT_NE(procedure.find(" BEGIN \r\n END^"), std::string::npos);
    EXPECT_EQ(procedure.find("\u3000"), std::string::npos);
}

}  // namespace
