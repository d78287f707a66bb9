// Columns whose type the catalog holds with more than the grid shows (domains of any name,
// character sets and collations, identities, declared types of computed columns, arrays) and
// sources that end in a line comment: each table, built with SQL, is scripted by the designer,
// recreated in a fresh database and compared there through the catalog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer_fixture.h"

using namespace designer_testing;

namespace {

// Every column as the catalog keeps it; a generated domain's own name (RDB$n) is left out.
// Defaults are compared as stored, so the tables below write the keyword as scripts do.
constexpr const char* kColumnCatalogSql =
    "select trim(a.rdb$field_name), a.rdb$field_position, "
    "iif(a.rdb$field_source starting with 'RDB$', '', trim(a.rdb$field_source)), "
    "b.rdb$field_type, b.rdb$field_sub_type, b.rdb$field_length, b.rdb$character_length, "
    "b.rdb$field_precision, b.rdb$field_scale, b.rdb$segment_length, "
    "b.rdb$character_set_id, b.rdb$collation_id, "
    "a.rdb$collation_id, a.rdb$null_flag, a.rdb$default_source, b.rdb$computed_source, "
    "b.rdb$dimensions, (select list(d.rdb$dimension || ':' || d.rdb$lower_bound || ':' || "
    "d.rdb$upper_bound) from rdb$field_dimensions d where d.rdb$field_name = b.rdb$field_name), "
    "a.rdb$identity_type, (select g.rdb$initial_value from rdb$generators g "
    "where g.rdb$generator_name = a.rdb$generator_name) "
    "from rdb$relation_fields a join rdb$fields b on b.rdb$field_name = a.rdb$field_source "
    "where a.rdb$relation_name = :name order by a.rdb$field_position";

// The sources of the table's triggers, its checks' among them, as stored.
constexpr const char* kTriggerCatalogSql =
    "select iif(rdb$trigger_name starting with 'CHECK_', '', trim(rdb$trigger_name)), "
    "rdb$trigger_type, rdb$trigger_source from rdb$triggers where rdb$relation_name = :name "
    "order by 1, 3";

std::vector<std::string> catalogLines(fb::Connection& connection, const char* sql,
                                      const std::string& table) {
    fb::Query query(&connection, sql);
    query.setDialect(connection.databaseDialect());
    query.params().byName("name").setValue(fb::Value::text(table));
    std::vector<std::string> lines;
    for (const fb::Row& row : query.open().rows) {
        std::string line;
        for (const fb::Value& value : row)
            line += (value.isNull() ? "<null>" : value.toText()) + "|";
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> tableCatalog(fb::Connection& connection, const std::string& table) {
    std::vector<std::string> lines = catalogLines(connection, kColumnCatalogSql, table);
    for (std::string& line : catalogLines(connection, kTriggerCatalogSql, table))
        lines.push_back(std::move(line));
    return lines;
}

// Runs the designer's `script` on `db`: its table T then stands in the catalog, and is scripted,
// as T made by `expectedTable` in a fresh database.
void expectScriptMakes(DesignerDatabase& db, const std::string& script, const char* expectedName,
                       const char* expectedTable) {
    std::string memo;
    ASSERT_TRUE(db.execute(script, memo)) << memo;
    DesignerDatabase expected(expectedName, expectedTable);
    EXPECT_EQ(tableCatalog(db.connection(), "T"), tableCatalog(expected.connection(), "T"));
    EXPECT_EQ(WholeScript(db.connection(), "T"), WholeScript(expected.connection(), "T"));
}

// Runs statements one by one: trigger bodies hold ";".
void runEach(DesignerDatabase& db, const std::vector<std::string>& statements) {
    for (const std::string& statement : statements) db.run(statement);
}

struct TypeCase {
    const char* name;
    int dialect;
    // The objects the table needs, made in both databases.
    std::vector<std::string> setup;
    // The table, made only in the first.
    std::vector<std::string> table;
    // What the script must say for it (one text per clause).
    std::vector<std::string> clauses;
};

const TypeCase kTypeCases[] = {
    {"domains quoted as names are",
     3,
     {"create domain \"d_lower\" varchar(5) default 'lo'", "create domain D_LOWER integer",
      "create domain \"dom space\" numeric(9,2) not null", "create domain \"VALUE\" integer",
      "create domain \" lead\" smallint", "create domain LEAD varchar(3)"},
     {"create table t (a \"d_lower\", b \"dom space\", c \"VALUE\" DEFAULT 3, d D_LOWER, "
      "e \" lead\")"},
     {"A \"d_lower\",", "B \"dom space\",", "C \"VALUE\" DEFAULT 3,", "D D_LOWER,",
      "E \" lead\")"}},
    {"character sets and collations",
     3,
     {},
     {"create table t (w varchar(10) character set win1252, o char(4) character set octets, "
      "n varchar(5) character set none, p varchar(10) character set win1251 collate pxw_cyrl, "
      "u varchar(10) collate unicode_ci, nc nchar(3), u8 varchar(3) character set utf8, "
      "tb blob sub_type 1 character set win1252, bn blob sub_type 0, "
      "dc varchar(6) character set win1251 DEFAULT 'x' not null collate win1251_ua)"},
     {"W VARCHAR(10) CHARACTER SET WIN1252,", "O CHAR(4) CHARACTER SET OCTETS,",
      "N VARCHAR(5) CHARACTER SET NONE,", "P VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL,",
      "U VARCHAR(10) COLLATE UNICODE_CI,", "NC CHAR(3) CHARACTER SET ISO8859_1,",
      "U8 VARCHAR(3),", "TB BLOB SUB_TYPE 1 CHARACTER SET WIN1252,", "BN BLOB SUB_TYPE 0,",
      "DC VARCHAR(6) CHARACTER SET WIN1251 DEFAULT 'x' NOT NULL COLLATE WIN1251_UA)"}},
    {"a domain column's own collation",
     3,
     {"create domain d_text varchar(10) character set win1252",
      "create domain d_ci varchar(10) collate unicode_ci"},
     {"create table t (a d_text collate win_ptbr, b d_text, c d_ci, d d_ci collate unicode)"},
     {"A D_TEXT COLLATE WIN_PTBR,", "B D_TEXT,", "C D_CI,", "D D_CI COLLATE UNICODE)"}},
    {"identities with their start",
     3,
     {},
     {"create table t (id integer generated by default as identity (start with 5) primary key, "
      "i2 bigint generated by default as identity, n integer)"},
     {"ID INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 5) NOT NULL ,",
      "I2 BIGINT GENERATED BY DEFAULT AS IDENTITY NOT NULL ,", "N INTEGER)"}},
    {"declared types of computed columns",
     3,
     {},
     {"create table t (x numeric(9,3), c numeric(18,2) computed by (x * 2), "
      "c2 computed by (x * 2), c3 numeric(18,3) computed by (x * 2), c4 integer computed by (x), "
      "c5 varchar(30) computed by ('a' || x), c6 computed by ('a' || x), "
      "c7 varchar(10) character set win1252 computed by ('b'))"},
     {"C NUMERIC(18,2) COMPUTED BY(x * 2),", "C2 COMPUTED BY(x * 2),",
      "C3 NUMERIC(18,3) COMPUTED BY(x * 2),", "C4 INTEGER COMPUTED BY(x),",
      "C5 VARCHAR(30) COMPUTED BY('a' || x),", "C6 COMPUTED BY('a' || x),",
      "C7 VARCHAR(10) CHARACTER SET WIN1252 COMPUTED BY('b'))"}},
    {"blob segment sizes at their ends",
     3,
     {},
     {"create table t (a blob segment size 65535, b blob sub_type 1 segment size 0, "
      "c blob segment size 40000, d blob segment size 1, e blob segment size 80)"},
     {"A BLOB SUB_TYPE 0 SEGMENT SIZE 65535,", "B BLOB SUB_TYPE 1 SEGMENT SIZE 0,",
      "C BLOB SUB_TYPE 0 SEGMENT SIZE 40000,", "D BLOB SUB_TYPE 0 SEGMENT SIZE 1,",
      "E BLOB SUB_TYPE 0)"}},
    {"computed columns placed before the columns they use",
     3,
     {},
     {"create table t (b integer, x computed by (b * 2), \"q r\" integer, "
      "y computed by (x + \"q r\"), z computed by ('b' || y))",
      "alter table t alter y position 1", "alter table t alter x position 2",
      "alter table t alter z position 3"},
     {"CREATE TABLE T (\nB INTEGER,\nX COMPUTED BY(b * 2),\n\"q r\" INTEGER,\n"
      "Y COMPUTED BY(x + \"q r\"),\nZ COMPUTED BY('b' || y)) ;\n"
      "ALTER TABLE T ALTER COLUMN Y POSITION  1 ;\nALTER TABLE T ALTER COLUMN X POSITION  2 ;\n"
      "ALTER TABLE T ALTER COLUMN Z POSITION  3 ;"}},
    {"array dimensions",
     3,
     {},
     {"create table t (a integer[3], v varchar(10)[1:2, 0:3], w char(2)[-1:1] character set "
      "win1252, n numeric(9,2)[2,2])"},
     {"A INTEGER[3],", "V VARCHAR(10)[2, 0:3],", "W CHAR(2)[-1:1] CHARACTER SET WIN1252,",
      "N NUMERIC(9,2)[2, 2])"}},
    {"sources ending in a line comment",
     3,
     {},
     {"create table t (a integer DEFAULT 8 -- eight\n not null, "
      "b computed by (a + 1 -- plus one\n), c varchar(5) DEFAULT 'x' -- ex\n, "
      "constraint ck_t check (a > 0 -- positive\n))",
      "create trigger tg_t for t before insert as\nbegin\n  new.a = 9;\nend -- note",
      "create trigger tg_t2 for t after update as begin end /* block */"},
     {"A INTEGER DEFAULT 8 -- eight\n NOT NULL ,", "B COMPUTED BY(a + 1 -- plus one\n),",
      "C VARCHAR(5) DEFAULT 'x' -- ex\n)", "end -- note\n^"}},
    {"dialect 1: character sets, identity, arrays, computed numerics, segment size, a computed "
     "column placed first",
     1,
     {"create domain d_text varchar(10) character set win1252"},
     {"create table t (id integer generated by default as identity (start with 7), "
      "w varchar(10) character set win1252 collate pxw_swedfin, x numeric(15,2), "
      "c numeric(15,3) computed by (x * 2), c2 computed by (x * 2), a integer[0:4], "
      "d d_text collate win_ptbr, e integer DEFAULT 1 -- one\n, m blob segment size 65535)",
      "alter table t alter c2 position 1"},
     {"ID INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 7) NOT NULL ,",
      "W VARCHAR(10) CHARACTER SET WIN1252 COLLATE PXW_SWEDFIN,",
      "C NUMERIC(15,3) COMPUTED BY(x * 2),", "C2 COMPUTED BY(x * 2),", "A INTEGER[0:4],",
      "D D_TEXT COLLATE WIN_PTBR,", "E INTEGER DEFAULT 1 -- one\n,",
      "M BLOB SUB_TYPE 0 SEGMENT SIZE 65535) ;\nALTER TABLE T ALTER COLUMN C2 POSITION  1 ;"}},
};

TEST(CatalogTypesRoundTrip, EachTableIsRecreatedAsTheCatalogHoldsIt) {
    for (const TypeCase& c : kTypeCases) {
        SCOPED_TRACE(c.name);
        DesignerDatabase source("TypesSource", {}, c.dialect);
        runEach(source, c.setup);
        runEach(source, c.table);
        const std::string script = WholeScript(source.connection(), "T");
        SCOPED_TRACE(script);
        for (const std::string& clause : c.clauses)
            EXPECT_NE(script.find(clause), std::string::npos) << clause;

        DesignerDatabase target("TypesTarget", {}, c.dialect);
        runEach(target, c.setup);
        std::string memo;
        if (!target.execute(script, memo)) {
            ADD_FAILURE() << memo;
            continue;
        }
        EXPECT_EQ(tableCatalog(target.connection(), "T"), tableCatalog(source.connection(), "T"));
        EXPECT_EQ(WholeScript(target.connection(), "T"), script);
    }
}

// A table of common types only is scripted with none of the clauses above.
TEST(CatalogTypesRoundTrip, AnOrdinaryTableIsScriptedAsBefore) {
    DesignerDatabase db("OrdinaryDb",
                        "create table t (id integer not null primary key, v varchar(20) "
                        "default 'a', c char(3), m blob sub_type 1, n numeric(9,2), "
                        "k computed by (n * 2), d date)");
    EXPECT_EQ(WholeScript(db.connection(), "T"),
              "CREATE TABLE T (\nID INTEGER NOT NULL ,\nV VARCHAR(20) DEFAULT 'a',\n"
              "C CHAR(3),\nM BLOB SUB_TYPE 1,\nN NUMERIC(9,2),\nK COMPUTED BY(n * 2),\n"
              "D DATE) ;\n\nALTER TABLE T ADD  PRIMARY KEY  (ID);");
}

constexpr const char* kEditedTable =
    "create table t (id integer generated by default as identity (start with 5) not null, "
    "w varchar(10) character set win1252 collate win_ptbr, a integer[2], "
    "x numeric(9,3), c numeric(18,2) computed by (x * 2), note varchar(5), "
    "constraint pk_t primary key (id))";

// Edits in the designer leave what the catalog holds of the columns as it was: untouched ones
// are not scripted, and a changed one keeps its character set, collation or declared type.
TEST(CatalogTypesRoundTrip, EditsKeepWhatTheCatalogHoldsOfEachColumn) {
    DesignerDatabase db("EditedTypes", kEditedTable);
    auto design = LoadedDesign(db.connection(), "T");
    SetColumnField(*design, "W", "field_length", fb::Value::integer(20));
    SetColumnField(*design, "C", "computed", fb::Value::text("x * 3"));
    SetColumnField(*design, "NOTE", "field_name", fb::Value::text("REMARK"));
    const int added = design->AppendColumn();
    design->SetColumnValue(added, "field_name", fb::Value::text("EXTRA"));
    design->SetColumnValue(added, "field_type", fb::Value::text("VARCHAR"));
    design->SetColumnValue(added, "field_length", fb::Value::integer(4));
    design->SyncPrimaryKeyIndex();
    const std::string script = BuildScript(*design);
    EXPECT_EQ(script,
              "ALTER TABLE T ALTER COLUMN W TYPE VARCHAR(20) ;\n"
              "ALTER TABLE T ALTER COLUMN C TYPE NUMERIC(18,2) COMPUTED BY( x * 3) ;\n"
              "ALTER TABLE T ALTER COLUMN NOTE TO REMARK ;\n"
              "ALTER TABLE T ADD EXTRA VARCHAR(4);");
    ASSERT_NO_FATAL_FAILURE(expectScriptMakes(
        db, script, "EditedTypesExpected",
        "create table t (id integer generated by default as identity (start with 5) not null, "
        "w varchar(20) character set win1252 collate win_ptbr, a integer[2], x numeric(9,3), "
        "c numeric(18,2) computed by ( x * 3), remark varchar(5), extra varchar(4), "
        "constraint pk_t primary key (id))"));
    design->MergeChangeLogs();
    EXPECT_EQ(BuildScript(*design), "");
}

// A type typed over a computed column, declared or not, becomes its declared type; the
// expression stays.
TEST(CatalogTypesRoundTrip, ATypeTypedOverAComputedColumnIsDeclared) {
    DesignerDatabase db("ComputedRetyped",
                        "create table t (x numeric(9,3), c numeric(18,2) computed by (x * 2), "
                        "c2 computed by (x * 2), c3 varchar(10) computed by ('a' || x))");
    auto design = LoadedDesign(db.connection(), "T");
    SetColumnField(*design, "C", "field_prec", fb::Value::integer(4));
    SetColumnField(*design, "C2", "field_prec", fb::Value::integer(1));
    SetColumnField(*design, "C3", "field_length", fb::Value::integer(20));
    const std::string script = BuildScript(*design);
    EXPECT_EQ(script,
              "ALTER TABLE T ALTER COLUMN C TYPE NUMERIC(18,4) COMPUTED BY( x * 2) ;\n"
              "ALTER TABLE T ALTER COLUMN C2 TYPE NUMERIC(18,1) COMPUTED BY( x * 2) ;\n"
              "ALTER TABLE T ALTER COLUMN C3 TYPE VARCHAR(20) COMPUTED BY( 'a' || x) ;");
    expectScriptMakes(db, script, "ComputedRetypedExpected",
                      "create table t (x numeric(9,3), c numeric(18,4) computed by ( x * 2), "
                      "c2 numeric(18,1) computed by ( x * 2), "
                      "c3 varchar(20) computed by ( 'a' || x))");
}

// The type cell of a domain column names the domain; typing another type there leaves the
// domain, and typing the domain's name back is the domain again.
TEST(CatalogTypesRoundTrip, ADomainColumnTypedOverLeavesItsDomain) {
    DesignerDatabase db("DomainTyped",
                        "create domain \"d_lower\" varchar(5);"
                        "create table t (id integer, a \"d_lower\", b \"d_lower\")");
    auto design = LoadedDesign(db.connection(), "T");
    SetColumnField(*design, "A", "field_type", fb::Value::text("VARCHAR"));
    SetColumnField(*design, "A", "field_length", fb::Value::integer(8));
    SetColumnField(*design, "B", "field_type", fb::Value::text("INTEGER"));
    SetColumnField(*design, "B", "field_type", fb::Value::text("d_lower"));
    const std::string script = BuildScript(*design);
    EXPECT_EQ(script, "ALTER TABLE T ALTER COLUMN A TYPE VARCHAR(8) ;");
    std::string memo;
    ASSERT_TRUE(db.execute(script, memo)) << memo;
    EXPECT_EQ(db.scalar("select iif(rdb$field_source starting with 'RDB$', 'own', "
                        "trim(rdb$field_source)) from rdb$relation_fields "
                        "where rdb$field_name = 'A'"),
              "own");
}

// A domain typed in double quotes into the type cell of a new column is the domain of exactly
// that name: "d_lower" is not D_LOWER.
TEST(CatalogTypesRoundTrip, ADomainTypedInQuotesIsThatDomain) {
    DesignerDatabase db("DomainQuoted",
                        "create domain \"d_lower\" varchar(5);"
                        "create domain D_LOWER integer;"
                        "create domain \"dom space\" numeric(9,2);"
                        "create table t (id integer)");
    auto design = LoadedDesign(db.connection(), "T");
    const struct {
        const char* column;
        const char* typed;
    } added[] = {{"A", "\"d_lower\""}, {"B", " \"dom space\" "}, {"C", "d_lower"}};
    for (const auto& a : added) {
        const int row = design->AppendColumn();
        design->SetColumnValue(row, "field_name", fb::Value::text(a.column));
        design->SetColumnValue(row, "field_type", fb::Value::text(a.typed));
    }
    const std::string script = BuildScript(*design);
    EXPECT_EQ(script,
              "ALTER TABLE T ADD A \"d_lower\";\nALTER TABLE T ADD B \"dom space\";\n"
              "ALTER TABLE T ADD C D_LOWER;");
    std::string memo;
    ASSERT_TRUE(db.execute(script, memo)) << memo;
    EXPECT_EQ(db.scalar("select list(trim(rdb$field_name) || ':' || trim(rdb$field_source), ',') "
                        "from (select * from rdb$relation_fields where rdb$relation_name = 'T' "
                        "and rdb$field_name <> 'ID' order by rdb$field_position)"),
              "A:d_lower,B:dom space,C:D_LOWER");
}

}  // namespace
