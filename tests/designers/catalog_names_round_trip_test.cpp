// Hard names on real databases: each table is built with SQL, scripted by the designer,
// recreated in an empty database and compared through the catalog; the names the designer
// makes itself stay within what the server takes.
#include <gtest/gtest.h>

#include "designer_fixture.h"
#include "foundation/ddl_text.h"
#include "platform/fb/error.h"

using namespace designer_testing;

namespace {

// What the catalog holds of a table, names as stored (padding cut, a leading blank kept): its
// kind and comment, columns in order with their comments, indexes with their columns, kind and
// direction, constraints with their indexes (the column of a NOT NULL one) and referenced keys,
// checks and triggers. Names the server makes (INTEG_n, RDB$PRIMARYn, RDB$FOREIGNn, RDB$n)
// differ between databases and are left out. Two tables with equal shapes were made alike.
std::string catalogShape(DesignerDatabase& db, const std::string& table) {
    const char* sql =
        "select list(line, '\n') from ("
        "select 'C' || f.rdb$field_position || '[' || trim(trailing from f.rdb$field_name) || "
        "']' || coalesce(f.rdb$null_flag, 0) || '{' || coalesce(f.rdb$description, '') || '}' "
        "line, 1 g, f.rdb$field_position o, '' k "
        "from rdb$relation_fields f where f.rdb$relation_name = %1 "
        "union all select 'I[' || trim(trailing from i.rdb$index_name) || ']' || "
        "coalesce(i.rdb$unique_flag, 0) || coalesce(i.rdb$index_type, 0) || "
        "coalesce(i.rdb$index_inactive, 0) || '(' || (select list('[' || trim(trailing from "
        "s.rdb$field_name) || ']', ',') from rdb$index_segments s where s.rdb$index_name = "
        "i.rdb$index_name) || ')', 2, 0, i.rdb$index_name "
        "from rdb$indices i where i.rdb$relation_name = %1 "
        "and i.rdb$index_name not similar to 'RDB$(PRIMARY|FOREIGN)?[0-9]+' "
        "union all select 'K[' || trim(trailing from c.rdb$constraint_name) || ']' || "
        "trim(c.rdb$constraint_type) || '[' || coalesce(iif(c.rdb$index_name similar to "
        "'RDB$(PRIMARY|FOREIGN)?[0-9]+', 'RDB$', trim(trailing from c.rdb$index_name)), "
        "(select trim(trailing from k.rdb$trigger_name) from rdb$check_constraints k "
        "where k.rdb$constraint_name = c.rdb$constraint_name "
        "and c.rdb$constraint_type = 'NOT NULL'), '') || '][' || "
        "coalesce((select trim(trailing from u.rdb$relation_name) from "
        "rdb$ref_constraints r join rdb$relation_constraints u on u.rdb$constraint_name = "
        "r.rdb$const_name_uq where r.rdb$constraint_name = c.rdb$constraint_name), '') || ']', "
        "3, 0, c.rdb$constraint_name from rdb$relation_constraints c "
        "where c.rdb$relation_name = %1 "
        "and trim(trailing from c.rdb$constraint_name) not similar to 'INTEG\\_[0-9]+' "
        "escape '\\' "
        "union all select 'T[' || trim(trailing from t.rdb$trigger_name) || ']' || "
        "t.rdb$trigger_type, 4, 0, t.rdb$trigger_name from rdb$triggers t "
        "where t.rdb$relation_name = %1 and coalesce(t.rdb$system_flag, 0) = 0 "
        "union all select 'R' || coalesce(rdb$relation_type, 0) || '{' || "
        "coalesce(rdb$description, '') || '}', 0, 0, '' "
        "from rdb$relations where rdb$relation_name = %1 "
        "order by 2, 3, 4)";
    // The table name goes in as an SQL string literal, so quotes, blanks and percent signs in
    // names such as "a b;c^d--e\"f" or " LEAD" reach the query exactly. QString::arg fills only %1
    // and leaves a "%s" brought in by the name untouched.
    return db.scalar(
        QString::fromUtf8(sql).arg(QString::fromStdString(SqlStringLiteral(table))).toStdString());
}

// One scripting case: a label for the trace, the dialect of both databases, and the tables to
// script.
struct NameCase {
    const char* name;
    // Both the source and the target database are created in this dialect.
    int dialect;
    // Tables the scripted ones refer to, in both databases.
    const char* before;
    // The scripted tables with everything on them; statements separated by "\x01", as names
    // hold ";".
    const char* ddl;
    // The tables that are scripted and compared, in order. Tables created by before are never
    // compared.
    std::vector<std::string> tables;
};

// In the first case the names hold "%s", which the designer replaces in the index names of a new
// table, so its round trip shows that an existing table's names stay literal. The case pair "Pair"
// and PAIR checks that references keep their case.
const NameCase kNameCases[] = {
    {"percent signs in every name", 3, "",
     "CREATE TABLE \"%s\" (\"%s\" INTEGER NOT NULL, \"b%s\" INTEGER, "
     "CONSTRAINT \"PK_%s\" PRIMARY KEY (\"%s\"))\x01"
     "CREATE TABLE \"rate%share\" (ID INTEGER NOT NULL, A INTEGER, B INTEGER, "
     "CONSTRAINT \"UQ%sX\" UNIQUE (A))\x01"
     "CREATE INDEX \"IX%s\" ON \"rate%share\" (B)\x01"
     "ALTER TABLE \"rate%share\" ADD CONSTRAINT \"CK%s\" CHECK (A > 0)",
     {"%s", "rate%share"}},
    {"names that begin with a blank", 3,
     "CREATE TABLE LEAD (\"c\" INTEGER NOT NULL PRIMARY KEY)",
     "CREATE TABLE \" LEAD\" (\" c\" INTEGER NOT NULL, D VARCHAR(5), "
     "CONSTRAINT \" pk\" PRIMARY KEY (\" c\"))\x01"
     "CREATE INDEX \" ix\" ON \" LEAD\" (D, \" c\")\x01"
     "ALTER TABLE \" LEAD\" ADD CONSTRAINT \" uq\" UNIQUE (D)\x01"
     "ALTER TABLE \" LEAD\" ADD CONSTRAINT \" ck\" CHECK (\" c\" > 0)\x01"
     "CREATE TABLE KID (X INTEGER, \" y\" INTEGER, "
     "CONSTRAINT \" fk\" FOREIGN KEY (\" y\") REFERENCES \" LEAD\" (\" c\"), "
     "CONSTRAINT FK_KID_LEAD FOREIGN KEY (X) REFERENCES LEAD (\"c\"))\x01"
     "CREATE TRIGGER \" tg\" FOR KID BEFORE INSERT AS BEGIN END",
     {" LEAD", "KID"}},
    {"padded comments", 3, "",
     "CREATE TABLE NOTES (A INTEGER, \"b\" INTEGER)\x01"
     "COMMENT ON TABLE NOTES IS '  both ends  '\x01"
     "COMMENT ON COLUMN NOTES.A IS ' lead'\x01"
     "COMMENT ON COLUMN NOTES.\"b\" IS 'tail   '",
     {"NOTES"}},
    {"Firebird 3's reserved words", 3, "",
     "CREATE TABLE \"LOCALTIME\" (\"LOCALTIMESTAMP\" INTEGER NOT NULL PRIMARY KEY, "
     "\"ORDER\" INTEGER, \"VALUE\" VARCHAR(3), \"POSITION\" INTEGER, MAXIMUM_SEGMENT INTEGER)\x01"
     "CREATE INDEX \"LOCALTIMESTAMP\" ON \"LOCALTIME\" (\"ORDER\")",
     {"LOCALTIME"}},
    {"a keyword that is no reserved word, dialect 1", 1, "",
     "CREATE TABLE MAXIMUM_SEGMENT (MAXIMUM_SEGMENT INTEGER NOT NULL PRIMARY KEY, "
     "D DATE DEFAULT 'NOW', N NUMERIC(15,2))\x01"
     "CREATE INDEX MAXIMUM_SEGMENT ON MAXIMUM_SEGMENT (N)",
     {"MAXIMUM_SEGMENT"}},
    {"user constraints and indexes named like the server's", 3, "",
     "CREATE TABLE T (A INTEGER NOT NULL, B INTEGER NOT NULL, C INTEGER, "
     "D INTEGER CONSTRAINT NN_D NOT NULL, E VARCHAR(5) DEFAULT 'e' CONSTRAINT \"nn e\" NOT NULL, "
     "CONSTRAINT INTEG_MINE PRIMARY KEY (A) USING INDEX \"RDB$PK_C_IDX\", "
     "CONSTRAINT INTEG_12X UNIQUE (B) USING DESC INDEX \"RDB$UQ_IDX\", "
     "CONSTRAINT INTEG_CHECK CHECK (C > 0))",
     {"T"}},
    {"foreign keys with their own indexes", 3,
     "CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY)",
     "CREATE TABLE C (PID INTEGER, QID INTEGER, RID INTEGER, SID INTEGER, TID INTEGER, "
     "UID INTEGER, "
     "CONSTRAINT FK_C_DESC FOREIGN KEY (PID) REFERENCES P (ID) USING DESC INDEX IX_C_DESC, "
     "CONSTRAINT FK_C_OWN FOREIGN KEY (QID) REFERENCES P (ID) USING INDEX IX_C_OWN, "
     "CONSTRAINT FK_C_NAMED_DESC FOREIGN KEY (RID) REFERENCES P (ID) "
     "USING DESCENDING INDEX FK_C_NAMED_DESC, "
     "CONSTRAINT FK_C_CASCADE FOREIGN KEY (SID) REFERENCES P (ID) ON DELETE CASCADE "
     "USING DESC INDEX IX_FK_C, "
     "CONSTRAINT FK_C_BOTH FOREIGN KEY (TID) REFERENCES P (ID) ON DELETE SET NULL "
     "ON UPDATE CASCADE USING INDEX IX_FK_C_BOTH, "
     "CONSTRAINT FK_C_UPDATE FOREIGN KEY (UID) REFERENCES P (ID) ON UPDATE SET DEFAULT "
     "USING DESC INDEX FK_C_UPDATE)",
     {"C"}},
    {"global temporary tables of both kinds", 3, "",
     "CREATE GLOBAL TEMPORARY TABLE GTT_D (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, "
     "CONSTRAINT CK_GTT_D CHECK (A > 0)) ON COMMIT DELETE ROWS\x01"
     "CREATE INDEX IX_GTT_D ON GTT_D (A)\x01"
     "CREATE TRIGGER TG_GTT_D FOR GTT_D BEFORE INSERT AS BEGIN END\x01"
     "CREATE GLOBAL TEMPORARY TABLE GTT_P (ID INTEGER NOT NULL, "
     "CONSTRAINT PK_GTT_P PRIMARY KEY (ID)) ON COMMIT PRESERVE ROWS",
     {"GTT_D", "GTT_P"}},
    {"tables whose names differ only in case", 3,
     "CREATE TABLE PAIR (ID INTEGER NOT NULL PRIMARY KEY)",
     "CREATE TABLE \"Pair\" (ID INTEGER NOT NULL PRIMARY KEY, REF INTEGER, "
     "CONSTRAINT FK_PAIR FOREIGN KEY (REF) REFERENCES PAIR (ID))",
     {"Pair"}},
    {"names that hold", 3, "",
     "CREATE TABLE \"a b;c^d--e\"\"f\" (\"Mixed Col\" INTEGER NOT NULL, \"lower\" INTEGER, "
     "\"客户订单明细记录表格\" INTEGER, ABCDEFGHIJKLMNOPQRSTUVWXYZ_1234 INTEGER, "
     "CONSTRAINT \"pk;^\" PRIMARY KEY (\"Mixed Col\"))\x01"
     "CREATE TABLE \"客户订单明细记录表格Y\" (ID INTEGER)",
     {"a b;c^d--e\"f", "客户订单明细记录表格Y"}},
    {"dialect 1", 1, "",
     "CREATE TABLE ITEMS1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10) DEFAULT 'x', "
     "D DATE CONSTRAINT NN_ITEMS1_D NOT NULL, PARENT_ID INTEGER, "
     "CONSTRAINT CK_ITEMS1 CHECK (ID > 0), "
     "CONSTRAINT FK_ITEMS1 FOREIGN KEY (PARENT_ID) REFERENCES ITEMS1 (ID) ON DELETE CASCADE "
     "USING DESC INDEX IX_FK_ITEMS1)\x01"
     "CREATE DESCENDING INDEX IX_ITEMS1 ON ITEMS1 (NAME)\x01"
     "CREATE GLOBAL TEMPORARY TABLE GTT1 (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER) "
     "ON COMMIT PRESERVE ROWS",
     {"ITEMS1", "GTT1"}},
};

// Statements are split on "\x01" instead of ";", because names in the cases hold ";".
void runStatements(DesignerDatabase& db, const char* ddl) {
    const std::string text = ddl;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\x01', start);
        if (end == std::string::npos) end = text.size();
        db.run(text.substr(start, end - start));
        // end + 1 skips the separator. After the last statement start becomes size() + 1, which
        // ends the loop.
        start = end + 1;
    }
}

// For every case, each listed table is scripted from the source, run on a target that holds only
// the before tables, and compared through the catalog.
TEST(CatalogNamesRoundTrip, EachTableIsRecreatedAsTheCatalogHoldsIt) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.name);
        // Source and target share the before statements, so the tables a script refers to exist in
        // the target before it runs.
        DesignerDatabase source("NamesSource", c.before, c.dialect);
        runStatements(source, c.ddl);
        DesignerDatabase target("NamesTarget", c.before, c.dialect);
        for (const std::string& table : c.tables) {
            SCOPED_TRACE(table);
            const std::string script = WholeScript(source.connection(), table);
            std::string memo;
            // memo carries the server's message when the script fails, and it is printed with the
            // script.
            ASSERT_TRUE(target.execute(script, memo)) << memo << "\n" << script;
            // Names the server makes itself are left out of the shape, so two databases built
            // alike compare equal.
            EXPECT_EQ(catalogShape(target, table), catalogShape(source, table)) << script;
            // Scripting the rebuilt table gives the same text, so one round trip changes nothing.
            EXPECT_EQ(WholeScript(target.connection(), table), script);
        }
    }
}

// A "%s" in an index name of a table the user creates stands for the table's name: it is
// replaced once, so a "%s" that the table's name brings stays, and the names of an existing
// table never change.
TEST(CatalogNamesRoundTrip, APercentSignIsReplacedOnlyInANewTablesIndexNamesOnce) {
    DesignerDatabase db("PercentDb");
    db.run("CREATE TABLE \"rate%share\" (ID INTEGER NOT NULL, A INTEGER)");
    db.run("CREATE INDEX \"IX%s\" ON \"rate%share\" (A)");
    // An existing table: the primary key name is built from the table name, and the name's own
    // "%s" stays literal in "PK_rate%share".
    auto design = LoadedDesign(db.connection(), "rate%share");
    design->ToggleKey(design->FindColumn("ID"));
    design->SyncPrimaryKeyIndex();
    EXPECT_EQ(design->PrimaryKeyName(), "PK_rate%share");
    const std::string script = BuildScript(*design);
    // The exact text of the builder, double blanks included.
    EXPECT_EQ(script,
              "ALTER TABLE \"rate%share\" ADD  CONSTRAINT \"PK_rate%share\" PRIMARY KEY  (ID);");
    std::string memo;
    ASSERT_TRUE(db.execute(script, memo)) << memo;
    // The existing index "IX%s" still has its name after the script runs.
    EXPECT_EQ(db.scalar("select count(*) from rdb$indices where rdb$index_name = 'IX%s'"), "1");

    // A new table. is_new is what lets "%s" in its index names be replaced by the table name.
    TableDesign fresh;
    fresh.is_new = true;
    const int id = fresh.AppendColumn();
    fresh.SetColumnValue(id, "field_name", fb::Value::text("ID"));
    fresh.SetColumnValue(id, "field_type", fb::Value::text("INTEGER"));
    fresh.ToggleKey(id);
    const int code = fresh.AppendColumn();
    fresh.SetColumnValue(code, "field_name", fb::Value::text("CODE"));
    fresh.SetColumnValue(code, "field_type", fb::Value::text("INTEGER"));
    fresh.SyncPrimaryKeyIndex();
    const std::string placeholder = fresh.PrimaryKeyName();
    // Before the table has a name, the key name holds the placeholder.
    EXPECT_EQ(placeholder, "PK_%s");
    const std::string unique = fresh.AddObject(DesignKind::Index);
    // The name is given in quotes, and the calls after it use it without quotes.
    fresh.RenameObject(DesignKind::Index, unique, "\"UQ%sX\"");
    fresh.SetIndex("UQ%sX", {"UNIQUE", 1, 0, 0});
    fresh.SetIndexColumn("UQ%sX", 0, "CODE");
    const std::string plain = fresh.AddObject(DesignKind::Index);
    fresh.RenameObject(DesignKind::Index, plain, "\"IX_%s\"");
    fresh.SetIndexColumn("IX_%s", 0, "CODE");
    // The table's name holds "%s" itself: each name is replaced only once, so "PK_%s" becomes
    // "PK_%s%s" and no further.
    fresh.table_name = "%s%s";
    const std::string created = BuildScript(fresh);
    EXPECT_NE(created.find("CONSTRAINT \"PK_%s%s\" PRIMARY KEY"), std::string::npos) << created;
    EXPECT_NE(created.find("CONSTRAINT \"UQ%s%sX\" UNIQUE"), std::string::npos) << created;
    // The plain index is created on the table under its real name.
    EXPECT_NE(created.find("INDEX \"IX_%s%s\" ON \"%s%s\""), std::string::npos) << created;
    ASSERT_TRUE(db.execute(created, memo)) << memo << "\n" << created;
    // Once the script has run, merging the change logs makes the design hold the names as created.
    // BuildScript is then empty because nothing is pending.
    fresh.MergeChangeLogs();
    EXPECT_EQ(fresh.PrimaryKeyName(), "PK_%s%s");
    // The key's index comes first, then the indexes in the order they were added.
    EXPECT_EQ(fresh.Names(DesignKind::Index),
              (std::vector<std::string>{"PK_%s%s", "UQ%s%sX", "IX_%s%s"}));
    EXPECT_EQ(fresh.IndexColumns("IX_%s%s"), std::vector<std::string>{"CODE"});
    EXPECT_EQ(BuildScript(fresh), "");
}

// A column or object whose name begins with a blank keeps it through the designer's loaders,
// its grid and its edits.
TEST(CatalogNamesRoundTrip, ALeadingBlankStaysThroughLoadingAndEdits) {
    // Statements here are separated by ";", since none of these names holds one.
    DesignerDatabase db("LeadingBlankDb",
                        "CREATE TABLE LEAD (ID INTEGER NOT NULL PRIMARY KEY);"
                        "CREATE TABLE \" LEAD\" (\" c\" INTEGER NOT NULL, \"c\" INTEGER, "
                        "CONSTRAINT \" pk\" PRIMARY KEY (\" c\"));"
                        "CREATE INDEX \" ix\" ON \" LEAD\" (\"c\", \" c\");"
                        "CREATE TABLE KID (X INTEGER, CONSTRAINT \" fk\" FOREIGN KEY (X) "
                        "REFERENCES \" LEAD\" (\" c\"))");
    auto design = LoadedDesign(db.connection(), " LEAD");
    // The key column keeps its leading blank.
    EXPECT_EQ(design->key_columns, std::vector<std::string>{" c"});
    EXPECT_EQ(design->IndexColumns(" ix"), (std::vector<std::string>{"c", " c"}));
    // Committing the cell unchanged keeps the name.
    design->SetColumnValue(design->FindColumn(" c"), "field_name", fb::Value::text(" c"));
    // Only "c" is renamed, so the script holds a single ALTER COLUMN, and E needs no quotes.
    design->SetColumnValue(design->FindColumn("c"), "field_name", fb::Value::text("E"));
    design->SyncPrimaryKeyIndex();
    const std::string script = BuildScript(*design);
    EXPECT_EQ(script, "ALTER TABLE \" LEAD\" ALTER COLUMN \"c\" TO E ;");
    std::string memo;
    ASSERT_TRUE(db.execute(script, memo)) << memo << "\n" << script;
    // The rename reaches the index segments, and trimming only trailing blanks shows " c" still
    // with its blank.
    EXPECT_EQ(db.scalar("select list('[' || trim(trailing from rdb$field_name) || ']', ',') "
                        "from (select rdb$field_name from rdb$index_segments "
                        "where rdb$index_name = ' ix' order by rdb$field_position)"),
              "[E],[ c]");

    auto kid = LoadedDesign(db.connection(), "KID");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Each pair is a local column and the referenced column; the referenced one keeps its blank.
    EXPECT_EQ(kid->ForeignKeyColumns(" fk"), (Pairs{{"X", " c"}}));
    // The foreign key's KEY_TABLE is " LEAD", blank included, not LEAD.
    EXPECT_EQ(NameAt(kid->dbc_foreign_m, kid->FindObject(DesignKind::ForeignKey, " fk"),
                     "KEY_TABLE"),
              " LEAD");
}

// Renaming a column of "Pair" leaves the foreign key to PAIR alone: it refers to another
// table.
TEST(CatalogNamesRoundTrip, AForeignKeyToATableNamedInAnotherCaseIsNotSelfReferencing) {
    DesignerDatabase db("PairDb",
                        "CREATE TABLE PAIR (ID INTEGER NOT NULL PRIMARY KEY);"
                        "CREATE TABLE \"Pair\" (ID INTEGER NOT NULL PRIMARY KEY, REF INTEGER, "
                        "CONSTRAINT FK_PAIR FOREIGN KEY (REF) REFERENCES PAIR (ID))");
    auto design = LoadedDesign(db.connection(), "Pair");
    // The renamed ID belongs to "Pair", while FK_PAIR refers to ID in PAIR.
    design->SetColumnValue(design->FindColumn("ID"), "field_name", fb::Value::text("PAIR_ID"));
    design->SyncPrimaryKeyIndex();
    const std::string script = BuildScript(*design);
    // A foreign key taken for self-referencing would be dropped and recreated with the rename, and
    // FK_PAIR would then appear in the script.
    EXPECT_EQ(script.find("FK_PAIR"), std::string::npos) << script;
    std::string memo;
    ASSERT_TRUE(db.execute(script, memo)) << memo << "\n" << script;
    // After the script runs, FK_PAIR's referenced unique index is still on PAIR's ID.
    EXPECT_EQ(db.scalar("select trim(s.rdb$field_name) from rdb$relation_constraints c "
                        "join rdb$ref_constraints r on r.rdb$constraint_name = "
                        "c.rdb$constraint_name join rdb$relation_constraints u on "
                        "u.rdb$constraint_name = r.rdb$const_name_uq join rdb$index_segments s "
                        "on s.rdb$index_name = u.rdb$index_name "
                        "where c.rdb$constraint_name = 'FK_PAIR'"),
              "ID");
}

// The names the designer makes for a table of a 31-byte name fit into 31 bytes, are cut on a
// character and stay distinct; the server takes them all.
TEST(CatalogNamesRoundTrip, DesignedNamesStayWithinThirtyOneBytes) {
    const std::string table = "客户订单明细记录表格Y";
    // Ten CJK characters of 3 UTF-8 bytes each, plus "Y", make 31 bytes, the longest allowed name.
    ASSERT_EQ(table.size(), 31u);
    DesignerDatabase db("LongNameDb",
                        "CREATE TABLE \"客户订单明细记录表格Y\" (ID INTEGER NOT NULL, A INTEGER)");
    auto design = LoadedDesign(db.connection(), table);
    design->ToggleKey(design->FindColumn("ID"));
    design->SyncPrimaryKeyIndex();
    // "PK_" is 3 bytes; 9 characters bring it to 30 bytes, and a tenth would make 33, so the cut
    // falls after the ninth character.
    EXPECT_EQ(design->PrimaryKeyName(), "PK_客户订单明细记录表");
    const std::string check = design->AddObject(DesignKind::Check);
    const std::string check2 = design->AddObject(DesignKind::Check);
    EXPECT_EQ(check, "CK_客户订单明细记录表");
    // The second check is the cut name of 30 bytes plus "1", which is 31 bytes.
    EXPECT_EQ(check2, "CK_客户订单明细记录表1");
    design->SetCheck(check, "A > 0");
    design->SetCheck(check2, "A < 9");
    const std::string trigger = design->AddObject(DesignKind::Trigger);
    EXPECT_EQ(trigger, "TG_客户订单明细记录表");
    design->SetTrigger(trigger, {0, 1, 0, "AS BEGIN END"});
    // Every made name fits into 31 bytes.
    for (const std::string& name : {check, check2, trigger}) EXPECT_LE(name.size(), 31u);
    std::string memo;
    // The server accepts every made name.
    ASSERT_TRUE(db.execute(BuildScript(*design), memo)) << memo << "\n" << BuildScript(*design);

    // On a table where the cut key name is an index's, the key is numbered.
    DesignerDatabase taken("LongNameTakenDb",
                           "CREATE TABLE \"客户订单明细记录表格Z\" (ID INTEGER NOT NULL, B INTEGER);"
                           "CREATE INDEX \"PK_客户订单明细记录表\" ON \"客户订单明细记录表格Z\" (B)");
    // "PK_客户订单明细记录表" is already an index name in this database.
    auto other = LoadedDesign(taken.connection(), "客户订单明细记录表格Z");
    other->ToggleKey(other->FindColumn("ID"));
    other->SyncPrimaryKeyIndex();
    // The numbered name is 30 + 1 = 31 bytes.
    EXPECT_EQ(other->PrimaryKeyName(), "PK_客户订单明细记录表1");
    ASSERT_TRUE(taken.execute(BuildScript(*other), memo)) << memo << "\n" << BuildScript(*other);

    // Two tables whose names share their first 28 bytes, designed one after the other: the
    // second's names are numbered apart from the first's, which the database holds now.
    DesignerDatabase sales("SalesDb",
                           "CREATE TABLE SALES_ORDER_LINE_ITEM_HISTORY_1 (ID INTEGER NOT NULL, "
                           "A INTEGER);"
                           "CREATE TABLE SALES_ORDER_LINE_ITEM_HISTORY_2 (ID INTEGER NOT NULL, "
                           "A INTEGER)");
    // "PK_" plus the first 28 bytes of the table name is 31 bytes. For the second table those
    // names already exist in the database, so one byte more is cut to make room for "1", which
    // again gives 31 bytes.
    const std::vector<std::string> made[] = {
        {"PK_SALES_ORDER_LINE_ITEM_HISTOR", "CK_SALES_ORDER_LINE_ITEM_HISTOR",
         "TG_SALES_ORDER_LINE_ITEM_HISTOR"},
        {"PK_SALES_ORDER_LINE_ITEM_HISTO1", "CK_SALES_ORDER_LINE_ITEM_HISTO1",
         "TG_SALES_ORDER_LINE_ITEM_HISTO1"}};
    for (int i = 0; i < 2; ++i) {
        const std::string saleTable = "SALES_ORDER_LINE_ITEM_HISTORY_" + std::to_string(i + 1);
        auto sale = LoadedDesign(sales.connection(), saleTable);
        sale->ToggleKey(sale->FindColumn("ID"));
        sale->SyncPrimaryKeyIndex();
        const std::string saleCheck = sale->AddObject(DesignKind::Check);
        sale->SetCheck(saleCheck, "A > 0");
        const std::string saleTrigger = sale->AddObject(DesignKind::Trigger);
        sale->SetTrigger(saleTrigger, {0, 1, 0, "AS BEGIN END"});
        EXPECT_EQ((std::vector<std::string>{sale->PrimaryKeyName(), saleCheck, saleTrigger}),
                  made[i]);
        // Each script runs before the next table is loaded, so the second design sees the names of
        // the first.
        ASSERT_TRUE(sales.execute(BuildScript(*sale), memo)) << memo << "\n" << BuildScript(*sale);
    }
    // "客" takes 3 bytes after "PK_", so 5 bytes hold only "PK_" and 6 bytes hold "PK_客".
    EXPECT_EQ(NameWithinBytes("PK_客户订单", 5), "PK_");
    EXPECT_EQ(NameWithinBytes("PK_客户订单", 6), "PK_客");
    // The cut at 4 bytes leaves "AB  ", and the trailing blanks are dropped.
    EXPECT_EQ(NameWithinBytes("AB  CD", 4), "AB");
}

}  // namespace
