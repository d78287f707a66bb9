// BuildScript's texts, statement by statement: one edit of a loaded table per case, then new
// tables, views and database triggers.
#include "designers/table_script.h"

#include <gtest/gtest.h>

#include <functional>

#include "designers/table_design.h"
#include "designers/trigger_events.h"
#include "foundation/ddl_text.h"

namespace {

// Wraps fb::Value::text so the case tables stay short; every cell in these tests goes through a
// Value, including the empty text used to clear a default.
fb::Value text(const char* t) { return fb::Value::text(t); }
// Integer counterpart, used for the field_length and field_prec cells.
fb::Value number(int n) { return fb::Value::integer(n); }

// Appends a grid row, names and types it, and returns its row index; a negative length or prec
// leaves that cell unset, so NUMERIC with both at -1 carries no size cells at all.
int addColumn(TableDesign& d, const char* name, const char* type, int length = -1,
              int prec = -1) {
    const int row = d.AppendColumn();
    d.SetColumnValue(row, "field_name", text(name));
    d.SetColumnValue(row, "field_type", text(type));
    // Zero counts as given: only a negative value skips the cell.
    if (length >= 0) d.SetColumnValue(row, "field_length", number(length));
    if (prec >= 0) d.SetColumnValue(row, "field_prec", number(prec));
    return row;
}

// Table T as loaded: ID key, NAME VARCHAR(20), QTY NUMERIC(9,2) DEFAULT 0, TOTAL computed;
// the key PK_T, the index IX_T_NAME, the foreign key RF_T, the check CK_T, the trigger TG_T.
void loadT(TableDesign& d) {
    d.table_name = "T";
    const int id = addColumn(d, "ID", "INTEGER");
    // ToggleKey only flags ID as a key column; the key index appears once SyncPrimaryKeyIndex runs
    // below, and the later expected scripts show it named PK_T after the table.
    d.ToggleKey(id);
    addColumn(d, "NAME", "VARCHAR", 20);
    const int qty = addColumn(d, "QTY", "NUMERIC", 9, 2);
    d.SetColumnValue(qty, "field_default", text("0"));
    // TOTAL gets an empty type and an expression, so the computed-expression case writes it as
    // COMPUTED BY instead of with a type.
    const int total = addColumn(d, "TOTAL", "");
    d.SetColumnValue(total, "computed", text("qty * 2"));
    d.SyncPrimaryKeyIndex();
    d.AddNamedObject(DesignKind::Index, "IX_T_NAME");
    d.SetIndexColumn("IX_T_NAME", 0, "NAME");
    d.AddNamedObject(DesignKind::ForeignKey, "RF_T");
    // The field order is borne out by the foreign key rules case: referenced table, then the rule
    // written as ON UPDATE, then the rule written as ON DELETE.
    d.SetForeignKey("RF_T", {"P", "RESTRICT", "RESTRICT"});
    d.SetForeignKeyColumns("RF_T", 0, "ID", "ID");
    d.AddNamedObject(DesignKind::Check, "CK_T");
    d.SetCheck("CK_T", "check (qty >= 0)");
    d.AddNamedObject(DesignKind::Trigger, "TG_T");
    // The field order is borne out by the trigger cases: position 5 gives POSITION 5, code 1 gives
    // before insert, and a third field of 1 gives INACTIVE, followed by the body.
    d.SetTrigger("TG_T", {0, 1, 0, "AS BEGIN END"});
    // Clearing is_new before MergeChangeLogs makes everything set above count as what the database
    // holds, so each case's script holds only that case's edit; the empty script for nothing
    // changed checks this.
    d.is_new = false;
    d.MergeChangeLogs();
}

// Finds the row by its current grid name, so once a column is renamed, later edits must use the
// new name, as the swap cases do with X.
void edit(TableDesign& d, const char* column, const char* field, fb::Value value) {
    d.SetColumnValue(d.FindColumn(column), field, std::move(value));
}

// A label shown through SCOPED_TRACE, the edit applied to a freshly loaded T, and the exact
// expected text, with spaces and newlines included.
struct ScriptCase {
    const char* name;
    std::function<void(TableDesign&)> change;
    const char* script;
};

// Statements in the expected texts are joined by newlines, with a blank line between the drop,
// alter and re-create groups; a comment that follows an ALTER comes right after it with no
// separator.
const ScriptCase kCases[] = {
    {"nothing changed", [](TableDesign&) {}, ""},
    {"rename", [](TableDesign& d) { edit(d, "NAME", "field_name", text("TITLE")); },
     "ALTER TABLE T ALTER COLUMN NAME TO TITLE ;"},
    {"rename typed in lower case",
     [](TableDesign& d) { edit(d, "NAME", "field_name", text("new_col")); },
     "ALTER TABLE T ALTER COLUMN NAME TO NEW_COL ;"},
    {"rename only in letter case keeps the name",
     [](TableDesign& d) { edit(d, "ID", "field_name", text("Id")); }, ""},
    {"longer varchar", [](TableDesign& d) { edit(d, "NAME", "field_length", number(30)); },
     "ALTER TABLE T ALTER COLUMN NAME TYPE VARCHAR(30) ;"},
    {"other numeric scale", [](TableDesign& d) { edit(d, "QTY", "field_prec", number(3)); },
     "ALTER TABLE T ALTER COLUMN QTY TYPE NUMERIC(9,3) ;"},
    {"not nullable", [](TableDesign& d) { edit(d, "NAME", "field_null", text("N")); },
     "ALTER TABLE T ALTER COLUMN NAME SET NOT NULL ;"},
    {"nullable", [](TableDesign& d) { edit(d, "ID", "field_null", text("Y")); },
     "ALTER TABLE T ALTER COLUMN ID DROP NOT NULL ;"},
    {"default emptied", [](TableDesign& d) { edit(d, "QTY", "field_default", text("")); },
     "ALTER TABLE T ALTER COLUMN QTY DROP DEFAULT ;"},
    {"default set", [](TableDesign& d) { edit(d, "NAME", "field_default", text("'n'")); },
     "ALTER TABLE T ALTER COLUMN NAME SET DEFAULT 'n';"},
    {"computed expression", [](TableDesign& d) { edit(d, "TOTAL", "computed", text("qty * 3")); },
     "ALTER TABLE T ALTER COLUMN TOTAL COMPUTED BY( qty * 3) ;"},
    {"comment only", [](TableDesign& d) { edit(d, "NAME", "field_desc", text("it's")); },
     "COMMENT ON COLUMN T.NAME IS 'it''s';"},
    {"comment continues the last statement's line",
     [](TableDesign& d) {
         // Two edits of one column give two statements, the type change first and then the
         // comment.
         edit(d, "NAME", "field_length", number(30));
         edit(d, "NAME", "field_desc", text("x"));
     },
     "ALTER TABLE T ALTER COLUMN NAME TYPE VARCHAR(30) ;COMMENT ON COLUMN T.NAME IS 'x';"},
    {"table comment",
     [](TableDesign& d) { d.remark = "tbl"; },
     "COMMENT ON TABLE T IS 'tbl';"},
    {"appended column",
     [](TableDesign& d) {
         // The default and NOT NULL go into the ADD statement itself, in that order.
         const int row = addColumn(d, "FLAG", "BOOLEAN");
         d.SetColumnValue(row, "field_default", text("true"));
         d.SetColumnValue(row, "field_null", text("N"));
     },
     "ALTER TABLE T ADD FLAG BOOLEAN DEFAULT true NOT NULL ;"},
    {"inserted column is positioned",
     [](TableDesign& d) {
         // AppendColumn given a row inserts at that row, so CODE takes grid position 2 and the
         // script adds it, then moves it with POSITION; the lower-case type comes out upper case.
         const int row = d.AppendColumn(d.FindColumn("NAME"));
         d.SetColumnValue(row, "field_name", text("CODE"));
         d.SetColumnValue(row, "field_type", text("char"));
         d.SetColumnValue(row, "field_length", number(3));
     },
     "ALTER TABLE T ADD CODE CHAR(3);\nALTER TABLE T ALTER COLUMN CODE POSITION  2 ;"},
    {"moved columns keep their drag order",
     [](TableDesign& d) { d.MoveColumns({"TOTAL", "QTY"}, d.FindColumn("ID")); },
     "ALTER TABLE T ALTER COLUMN TOTAL POSITION  1 ;\n"
     "ALTER TABLE T ALTER COLUMN QTY POSITION  2 ;"},
    {"deleted column", [](TableDesign& d) { d.DeleteColumn(d.FindColumn("QTY")); },
     "ALTER TABLE T DROP QTY;"},
    {"quoted names",
     [](TableDesign& d) {
         // Quoted names are written exactly as typed, doubled quotes included, and the rename and
         // both adds come out in the order the edits were made.
         edit(d, "NAME", "field_name", text("\"名 字\""));
         addColumn(d, "\"user\"", "INTEGER");
         addColumn(d, "\"a\"\"b\"", "INTEGER");
     },
     "ALTER TABLE T ALTER COLUMN NAME TO \"名 字\" ;\nALTER TABLE T ADD \"user\" INTEGER;\n"
     "ALTER TABLE T ADD \"a\"\"b\" INTEGER;"},
    {"reserved words",
     [](TableDesign& d) {
         // A reserved word is upper-cased whatever case it was typed in, then quoted.
         addColumn(d, "position", "INTEGER");
         addColumn(d, "USER", "INTEGER");
     },
     "ALTER TABLE T ADD \"POSITION\" INTEGER;\nALTER TABLE T ADD \"USER\" INTEGER;"},
    {"index goes inactive",
     [](TableDesign& d) { d.SetIndex("IX_T_NAME", {"", 0, 1, 0}); },
     "ALTER  INDEX IX_T_NAME INACTIVE ;"},
    {"index becomes unique and descending",
     [](TableDesign& d) { d.SetIndex("IX_T_NAME", {"", 1, 0, 1}); },
     "DROP  INDEX IX_T_NAME ;\n\nCREATE  UNIQUE DESC INDEX IX_T_NAME ON T  (NAME) ;"},
    {"new inactive index is created inactive",
     [](TableDesign& d) {
         // AddObject returns a generated name; it is PK_T1 here because PK_T already exists. An
         // inactive new index is created first and made inactive in a second statement.
         const std::string name = d.AddObject(DesignKind::Index);
         d.SetIndexColumn(name, 0, "QTY");
         d.SetIndex(name, {"", 0, 1, 0});
     },
     "CREATE ASC INDEX PK_T1 ON T  (QTY) ;\nALTER  INDEX PK_T1 INACTIVE ;"},
    {"new unique index",
     [](TableDesign& d) {
         const std::string name = d.AddObject(DesignKind::Index);
         d.SetIndexColumn(name, 0, "QTY");
         d.SetIndexColumn(name, 1, "NAME");
         d.SetIndex(name, {"", 1, 0, 0});
     },
     "CREATE  UNIQUE ASC INDEX PK_T1 ON T  (QTY,NAME);"},
    {"unique constraint", [](TableDesign& d) {
         // A non-empty first field makes the index a table constraint; the column set after
         // SetIndex still reaches the statement.
         const std::string name = d.AddObject(DesignKind::Index);
         d.SetIndex(name, {"UNIQUE", 1, 0, 0});
         d.SetIndexColumn(name, 0, "NAME");
     },
     "ALTER TABLE T ADD  CONSTRAINT PK_T1 UNIQUE (NAME);"},
    {"key flag cleared drops the key",
     [](TableDesign& d) {
         // Clearing the only key flag and syncing drops the constraint under its loaded name.
         d.ToggleKey(d.FindColumn("ID"));
         d.SyncPrimaryKeyIndex();
     },
     "ALTER TABLE T DROP  CONSTRAINT PK_T ;"},
    {"key flag cleared and set again drops nothing",
     [](TableDesign& d) {
         // Flagging ID again before the build restores the loaded state, so the key is neither
         // dropped nor added.
         d.ToggleKey(d.FindColumn("ID"));
         d.SyncPrimaryKeyIndex();
         d.ToggleKey(d.FindColumn("ID"));
         d.SyncPrimaryKeyIndex();
     },
     ""},
    {"key renamed, then its flag cleared, is dropped under the name the database has",
     [](TableDesign& d) {
         // The pending name pk_new never reaches the DROP; the key is dropped as PK_T, the name
         // the database holds.
         d.RenameObject(DesignKind::Index, "PK_T", "pk_new");
         d.ToggleKey(d.FindColumn("ID"));
         d.SyncPrimaryKeyIndex();
     },
     "ALTER TABLE T DROP  CONSTRAINT PK_T ;"},
    {"second key column",
     [](TableDesign& d) {
         // Adding a key column rebuilds the key: the old key is dropped, NAME is made NOT NULL,
         // and the key is added over both columns in grid order.
         d.ToggleKey(d.FindColumn("NAME"));
         d.SyncPrimaryKeyIndex();
     },
     "ALTER TABLE T DROP  CONSTRAINT PK_T ;\n\n"
     "ALTER TABLE T ALTER COLUMN NAME SET NOT NULL ;\n\n"
     "ALTER TABLE T ADD  CONSTRAINT PK_T PRIMARY KEY  (ID,NAME) ;"},
    {"foreign key rules",
     [](TableDesign& d) { d.SetForeignKey("RF_T", {"P", "SET NULL", "CASCADE"}); },
     "ALTER TABLE T DROP CONSTRAINT RF_T ;\n\n"
     "ALTER TABLE T ADD  CONSTRAINT RF_T FOREIGN KEY  (ID)\nREFERENCES P (ID)\n"
     "ON DELETE  CASCADE\nON UPDATE  SET NULL ;"},
    {"foreign key with no action stays", [](TableDesign& d) {
         // Expected empty: NO ACTION on both rules produces no statement against the loaded
         // RESTRICT rules.
         d.SetForeignKey("RF_T", {"P", "NO ACTION", "NO ACTION"});
     },
     ""},
    {"new check", [](TableDesign& d) {
         // The new check is named CK_T1 because CK_T exists, and its text is wrapped in CHECK
         // (...). The rename cases show that a loaded check keeps its own check ( prefix.
         d.SetCheck(d.AddObject(DesignKind::Check), "x > 0");
     },
     "ALTER TABLE T ADD  CONSTRAINT CK_T1 CHECK (x > 0) ;"},
    {"check renamed", [](TableDesign& d) { d.RenameObject(DesignKind::Check, "CK_T", "ck_qty"); },
     "ALTER TABLE T DROP CONSTRAINT CK_T ;\n\n"
     "ALTER TABLE T ADD  CONSTRAINT CK_QTY check (qty >= 0) ;"},
    {"check renamed to a quoted name",
     [](TableDesign& d) { d.RenameObject(DesignKind::Check, "CK_T", "\"ck qty\""); },
     "ALTER TABLE T DROP CONSTRAINT CK_T ;\n\n"
     "ALTER TABLE T ADD  CONSTRAINT \"ck qty\" check (qty >= 0) ;"},
    {"index renamed",
     [](TableDesign& d) { d.RenameObject(DesignKind::Index, "IX_T_NAME", "ix_title"); },
     "DROP  INDEX IX_T_NAME ;\n\nCREATE ASC INDEX IX_TITLE ON T  (NAME) ;"},
    {"foreign key renamed",
     [](TableDesign& d) { d.RenameObject(DesignKind::ForeignKey, "RF_T", "fk_emp_dept"); },
     "ALTER TABLE T DROP CONSTRAINT RF_T ;\n\n"
     "ALTER TABLE T ADD  CONSTRAINT FK_EMP_DEPT FOREIGN KEY  (ID)\nREFERENCES P (ID) ;"},
    {"foreign key renamed only in letter case",
     [](TableDesign& d) { d.RenameObject(DesignKind::ForeignKey, "RF_T", "rf_t"); }, ""},
    {"trigger renamed",
     [](TableDesign& d) { d.RenameObject(DesignKind::Trigger, "TG_T", "tg_t_bi"); },
     "DROP TRIGGER TG_T ;\n\nSET TERM ^ ; \nCREATE TRIGGER TG_T_BI\n"
     "ACTIVE before insert POSITION 0\nON T\nAS BEGIN END^\nSET TERM ; ^ "},
    {"trigger position only",
     [](TableDesign& d) { d.SetTrigger("TG_T", {5, 1, 0, "AS BEGIN END"}); },
     "ALTER TRIGGER TG_T\nPOSITION 5 ;"},
    {"trigger inactive and after update",
     [](TableDesign& d) { d.SetTrigger("TG_T", {0, 4, 1, "AS BEGIN END"}); },
     "ALTER TRIGGER TG_T\nINACTIVE after update ;"},
    {"trigger body",
     [](TableDesign& d) { d.SetTrigger("TG_T", {0, 1, 0, "AS\r\nBEGIN\r\n  x = 1;\r\nEND"}); },
     "SET TERM ^ ; \nALTER TRIGGER TG_T\nACTIVE before insert POSITION 0\n"
     "AS\nBEGIN\n  x = 1;\nEND^\nSET TERM ; ^ "},
    {"trigger deleted", [](TableDesign& d) { d.DeleteObject(DesignKind::Trigger, "TG_T"); },
     "DROP TRIGGER TG_T ;"},
    {"renamed key column: its keys go before the rename and come back on the new name",
     [](TableDesign& d) {
         // The foreign key and primary key over ID are dropped first, then the column is renamed,
         // then both keys are added again on T_ID; the referenced side stays P (ID). The retype
         // case below keeps the same order without a sync call.
         edit(d, "ID", "field_name", text("T_ID"));
         d.SyncPrimaryKeyIndex();
     },
     "ALTER TABLE T DROP CONSTRAINT RF_T ;\nALTER TABLE T DROP  CONSTRAINT PK_T ;\n\n"
     "ALTER TABLE T ALTER COLUMN ID TO T_ID ;\n\n"
     "ALTER TABLE T ADD  CONSTRAINT PK_T PRIMARY KEY  (T_ID) ;\n\n"
     "ALTER TABLE T ADD  CONSTRAINT RF_T FOREIGN KEY  (T_ID)\nREFERENCES P (ID) ;"},
    {"retyped key column: its keys go before the new type and come back",
     [](TableDesign& d) { edit(d, "ID", "field_type", text("BIGINT")); },
     "ALTER TABLE T DROP CONSTRAINT RF_T ;\nALTER TABLE T DROP  CONSTRAINT PK_T ;\n\n"
     "ALTER TABLE T ALTER COLUMN ID TYPE BIGINT ;\n\n"
     "ALTER TABLE T ADD  CONSTRAINT PK_T PRIMARY KEY  (ID) ;\n\n"
     "ALTER TABLE T ADD  CONSTRAINT RF_T FOREIGN KEY  (ID)\nREFERENCES P (ID) ;"},
    {"renamed column's index changed afterwards is made on the new name",
     [](TableDesign& d) {
         // The index is dropped before the rename and created again after it, so the CREATE names
         // TITLE.
         edit(d, "NAME", "field_name", text("TITLE"));
         d.SetIndex("IX_T_NAME", {"", 1, 0, 0});
     },
     "DROP  INDEX IX_T_NAME ;\n\nALTER TABLE T ALTER COLUMN NAME TO TITLE ;\n\n"
     "CREATE  UNIQUE ASC INDEX IX_T_NAME ON T  (TITLE) ;"},
    {"column renamed and renamed back changes nothing",
     [](TableDesign& d) {
         // Renaming back and setting the index back to its loaded flags gives no statement,
         // because the script compares against the loaded state, not the edit history.
         edit(d, "NAME", "field_name", text("TITLE"));
         edit(d, "TITLE", "field_name", text("NAME"));
         d.SetIndex("IX_T_NAME", {"", 0, 0, 0});
     },
     ""},
    {"renames keep their order beside a computed column",
     [](TableDesign& d) {
         // TOTAL is renamed away before NAME takes that name, keeping the edit order; the default
         // change follows.
         edit(d, "TOTAL", "field_name", text("D"));
         edit(d, "NAME", "field_name", text("TOTAL"));
         edit(d, "QTY", "field_default", text("5"));
     },
     "ALTER TABLE T ALTER COLUMN TOTAL TO D ;\nALTER TABLE T ALTER COLUMN NAME TO TOTAL ;\n"
     "ALTER TABLE T ALTER COLUMN QTY SET DEFAULT 5;"},
    {"swapped names pass through a free one",
     [](TableDesign& d) {
         // The three edits swap NAME and QTY by way of X; the script never writes X and goes
         // through TMP_NAME instead. VARCHAR(30) then applies under the QTY name, which now
         // belongs to the former NAME column.
         edit(d, "NAME", "field_name", text("X"));
         edit(d, "QTY", "field_name", text("NAME"));
         edit(d, "X", "field_name", text("QTY"));
         edit(d, "QTY", "field_length", number(30));
     },
     "ALTER TABLE T ALTER COLUMN NAME TO TMP_NAME ;\nALTER TABLE T ALTER COLUMN QTY TO NAME ;\n"
     "ALTER TABLE T ALTER COLUMN TMP_NAME TO QTY ;\n"
     "ALTER TABLE T ALTER COLUMN QTY TYPE VARCHAR(30) ;"},
    // Typed straight into the grid, the two rows share a name for a moment: the index keeps
    // to its column, which ALTER COLUMN ... TO renames, and is not made again.
    {"names swapped straight in the grid keep their index",
     [](TableDesign& d) {
         // Both row indexes are taken before either edit, so each edit reaches its own row while
         // the two rows briefly share the name QTY.
         const int name = d.FindColumn("NAME"), qty = d.FindColumn("QTY");
         d.SetColumnValue(name, "field_name", text("QTY"));
         d.SetColumnValue(qty, "field_name", text("NAME"));
     },
     "ALTER TABLE T ALTER COLUMN NAME TO TMP_NAME ;\nALTER TABLE T ALTER COLUMN QTY TO NAME ;\n"
     "ALTER TABLE T ALTER COLUMN TMP_NAME TO QTY ;"},
    {"the free name is none the table has before or after",
     [](TableDesign& d) {
         // With TMP_NAME added as a real column, the free name becomes TMP_NAME1, and the ADD
         // comes before the renames.
         edit(d, "NAME", "field_name", text("X"));
         edit(d, "QTY", "field_name", text("NAME"));
         edit(d, "X", "field_name", text("QTY"));
         addColumn(d, "TMP_NAME", "INTEGER");
     },
     "ALTER TABLE T ADD TMP_NAME INTEGER;\nALTER TABLE T ALTER COLUMN NAME TO TMP_NAME1 ;\n"
     "ALTER TABLE T ALTER COLUMN QTY TO NAME ;\nALTER TABLE T ALTER COLUMN TMP_NAME1 TO QTY ;"},
    {"column dropped with its index, index first",
     [](TableDesign& d) {
         // The column is deleted before its index, yet the script drops the index before the
         // column.
         d.DeleteColumn(d.FindColumn("NAME"));
         d.DeleteObject(DesignKind::Index, "IX_T_NAME");
     },
     "DROP  INDEX IX_T_NAME ;\n\nALTER TABLE T DROP NAME;"},
};

// Each case gets a fresh design loaded with T, so no case's edits carry into the next.
TEST(BuildScript, EachEditOfALoadedTableGivesItsStatements) {
    for (const ScriptCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TableDesign design;
        loadT(design);
        c.change(design);
        EXPECT_EQ(BuildScript(design), c.script);
    }
}

// In a new table, columns follow grid order, not the order they were added. Names are upper-cased,
// the comments come after CREATE TABLE, and the key constraint comes last.
TEST(BuildScript, NewTableIsCreatedInGridOrderWithItsKeyAfterIt) {
    TableDesign design;
    design.is_new = true;
    const int id = addColumn(design, "id", "INTEGER");
    design.ToggleKey(id);
    const int name = addColumn(design, "Name", "VARCHAR", 50);
    design.SetColumnValue(name, "field_desc", text("名称"));
    // Inserted at ID's row, so SEQ is the first column in CREATE TABLE.
    const int first = design.AppendColumn(id);
    design.SetColumnValue(first, "field_name", text("seq"));
    design.SetColumnValue(first, "field_type", text("SMALLINT"));
    design.SetColumnValue(first, "field_default", text("1"));
    // The key is synced before the table is named, yet it comes out as PK_NEW_T, after the final
    // table name.
    design.SyncPrimaryKeyIndex();
    // TypedName reads the text as SQL does, so the unquoted new_t becomes NEW_T.
    design.table_name = design.TypedName("new_t");
    design.remark = "new";
    EXPECT_EQ(BuildScript(design),
              "CREATE TABLE NEW_T (\n"
              "SEQ SMALLINT DEFAULT 1,\n"
              "ID INTEGER NOT NULL ,\n"
              "NAME VARCHAR(50)) ;\n"
              "\n"
              "COMMENT ON TABLE NEW_T IS 'new';\n"
              "\n"
              "COMMENT ON COLUMN NEW_T.NAME IS '名称';\n"
              "\n"
              "ALTER TABLE NEW_T ADD  CONSTRAINT PK_NEW_T PRIMARY KEY  (ID);");
}

// A key still to be made has nothing to keep: its columns follow the grid, whatever order
// their flags were set in.
TEST(BuildScript, NewTableKeyTakesTheGridOrder) {
    TableDesign design;
    design.is_new = true;
    const int a = addColumn(design, "A", "INTEGER");
    const int b = addColumn(design, "B", "INTEGER");
    // B is flagged before A, yet the expected key lists A,B.
    design.ToggleKey(b);
    design.SyncPrimaryKeyIndex();
    design.ToggleKey(a);
    design.SyncPrimaryKeyIndex();
    design.table_name = "T";
    EXPECT_EQ(BuildScript(design),
              "CREATE TABLE T (\nA INTEGER NOT NULL ,\nB INTEGER NOT NULL ) ;\n\n"
              "ALTER TABLE T ADD  CONSTRAINT PK_T PRIMARY KEY  (A,B);");
}

// A key set and cleared again before the table is created never stood in the database.
TEST(BuildScript, NewTableKeySetAndClearedIsNotDropped) {
    TableDesign design;
    design.is_new = true;
    const int id = addColumn(design, "ID", "INTEGER");
    design.ToggleKey(id);
    design.SyncPrimaryKeyIndex();
    // ID keeps the NOT NULL it gained when flagged, and no key statement appears.
    design.ToggleKey(id);
    design.SyncPrimaryKeyIndex();
    design.table_name = "T";
    EXPECT_EQ(BuildScript(design), "CREATE TABLE T (\nID INTEGER NOT NULL ) ;");
}

// Only columns with an alias are selected, each as name AS alias; an unquoted alias is upper-cased
// and a quoted one kept. Once is_new is false, the same design gives an empty script.
TEST(BuildScript, NewViewSelectsTheColumnsGivenAnAlias) {
    TableDesign design;
    design.design_kind = DesignKind::View;
    design.is_new = true;
    design.table_name = "T";
    design.object_name = "V_T";
    for (const char* column : {"A", "B", "C", "D", "E"}) addColumn(design, column, "INTEGER");
    design.SetColumnValue(design.FindColumn("B"), "field_alia", text("bb"));
    design.SetColumnValue(design.FindColumn("D"), "field_alia", text("\"dd\""));
    EXPECT_EQ(BuildScript(design), "CREATE VIEW V_T AS \nSELECT \nB AS BB,\nD AS \"dd\"\nFROM T");
    design.is_new = false;
    EXPECT_EQ(BuildScript(design), "");
}

// A typed name stands for the name SQL reads it as; what a dialect cannot write is refused as
// the object dialogs refuse it, and the cell keeps what it held.
TEST(BuildScript, TypedNamesAreReadAsSqlReadsThem) {
    struct Case {
        const char* typed;
        int dialect;
        const char* stored;  // nullptr: refused with `error`
        const char* script;
        const char* error;
    };
    // In dialect 3 a reserved word is quoted and a quoted name kept, while dialect 1 refuses both.
    // In either dialect, spaces around a name are trimmed and unquoted names are upper-cased.
    // Unquoted names with a space, non-ASCII letters or punctuation are refused with the expected
    // error text.
    const Case cases[] = {
        {"t_col", 3, "T_COL", "ALTER TABLE T ADD T_COL INTEGER;", nullptr},
        {"t_col", 1, "T_COL", "ALTER TABLE T ADD T_COL INTEGER;", nullptr},
        {"  T_COL ", 1, "T_COL", "ALTER TABLE T ADD T_COL INTEGER;", nullptr},
        {"order", 3, "ORDER", "ALTER TABLE T ADD \"ORDER\" INTEGER;", nullptr},
        {"\"Mixed\"", 3, "Mixed", "ALTER TABLE T ADD \"Mixed\" INTEGER;", nullptr},
        {"\"名 字\"", 3, "名 字", "ALTER TABLE T ADD \"名 字\" INTEGER;", nullptr},
        {"order", 1, nullptr, "", "名称不合法:ORDER"},
        {"\"Mixed\"", 1, nullptr, "", "名称不合法:Mixed"},
        {"my col", 3, nullptr, "", "名称不合法:my col"},
        {"名字", 3, nullptr, "", "名称不合法:名字"},
        {"x;drop table t", 3, nullptr, "", "名称不合法:x;drop table t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in dialect " + std::to_string(c.dialect));
        TableDesign design;
        design.table_name = "T";
        design.dialect = c.dialect;
        const int row = design.AppendColumn();
        design.SetColumnValue(row, "field_type", text("INTEGER"));
        // A refused name throws InvalidObjectNameError from SetColumnValue; an accepted name must
        // be a case with no expected error.
        try {
            design.SetColumnValue(row, "field_name", text(c.typed));
            EXPECT_EQ(c.error, nullptr) << "accepted";
        } catch (const InvalidObjectNameError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // TextAt reads the stored cell. A refused name leaves this fresh row's cell empty, and
        // BuildScript then writes no ADD for it.
        EXPECT_EQ(TextAt(design.dbc_field, row, "field_name"), c.stored ? c.stored : "");
        EXPECT_EQ(BuildScript(design), c.script);
    }
}

// A loaded name that needs quotes shows without them: committing it unchanged changes nothing,
// and renaming it takes the new name typed as SQL reads it.
TEST(BuildScript, AStoredNameCommittedUnchangedStaysAsItIs) {
    TableDesign design;
    design.table_name = "T";
    const int row = design.AppendColumn();
    // SetFields writes the cells directly, so the stored name holds a space and lower case that
    // typing it unquoted would be refused for.
    SetFields(design.dbc_field, row,
              {{"field_name", text("lower col")}, {"field_type", text("INTEGER")}});
    // Merging makes this row part of the loaded state.
    design.MergeChangeLogs();
    // Typing the shown name with spaces around it matches the stored name, so nothing counts as
    // changed.
    design.SetColumnValue(row, "field_name", text(" lower col "));
    EXPECT_FALSE(design.HasChanges());
    // The same kind of unquoted name is refused as a new value.
    EXPECT_THROW(design.SetColumnValue(row, "field_name", text("lower col2")),
                 InvalidObjectNameError);
    // Quoted, the new name is accepted, and the rename writes both names in quotes.
    design.SetColumnValue(row, "field_name", text("\"lower col2\""));
    EXPECT_EQ(BuildScript(design), "ALTER TABLE T ALTER COLUMN \"lower col\" TO \"lower col2\" ;");
}

// With design_kind Trigger and no table name, the generated name is TG_ and the CREATE has no ON
// clause.
TEST(BuildScript, DatabaseTriggersHaveNoTable) {
    TableDesign design;
    design.design_kind = DesignKind::Trigger;
    const std::string name = design.AddObject(DesignKind::Trigger);
    // EventToTriggerType(0, false) gives the code whose text the script shows as on connect.
    design.SetTrigger(name, {0, EventToTriggerType(0, false), 0, "AS BEGIN END"});
    EXPECT_EQ(name, "TG_");
    EXPECT_EQ(BuildScript(design),
              "SET TERM ^ ; \nCREATE TRIGGER TG_\nACTIVE on connect POSITION 0\n"
              "AS BEGIN END^\nSET TERM ; ^ ");
}

// Without table_name no statement is built, even though a column exists.
TEST(BuildScript, ATableWithoutANameGivesNoScript) {
    TableDesign design;
    addColumn(design, "A", "INTEGER");
    EXPECT_EQ(BuildScript(design), "");
}

struct TypeCase {
    const char* type;
    int length, prec;
    const char* text;
};

// Type texts are upper-cased. DECIMAL without prec gets scale 0, NUMERIC with neither size stays
// bare, and BIGINT ignores both. A BLOB gets SEGMENT SIZE in the listed cases, a type typed with
// its size keeps that size, and an empty type gives empty text.
TEST(BuildScript, ColumnTypeTexts) {
    const TypeCase cases[] = {
        {"varchar", 30, -1, "VARCHAR(30)"},      {"CHAR", 1, -1, "CHAR(1)"},
        {"NUMERIC", 15, 2, "NUMERIC(15,2)"},     {"DECIMAL", 9, -1, "DECIMAL(9,0)"},
        {"NUMERIC", -1, -1, "NUMERIC"},          {"BIGINT", 18, 0, "BIGINT"},
        {"DOUBLE PRECISION", -1, -1, "DOUBLE PRECISION"},
        {"BLOB SUB_TYPE 1", 80, -1, "BLOB SUB_TYPE 1"},
        {"BLOB SUB_TYPE 0", 512, -1, "BLOB SUB_TYPE 0 SEGMENT SIZE 512"},
        {"BLOB SUB_TYPE 1", 0, -1, "BLOB SUB_TYPE 1 SEGMENT SIZE 0"},
        {"BLOB SUB_TYPE 1", -1, -1, "BLOB SUB_TYPE 1"},
        {"varchar(12)", 30, -1, "VARCHAR(12)"},  {"", 10, -1, ""},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ColumnTypeText(c.type, c.length, c.prec), c.text);
    }
}

struct EventCase {
    int code;
    const char* text;
};

// Texts are matched exactly, letter case included. Code 11 still yields text although
// TriggerTypeToEvent finds no entry for it, and 0 yields an empty string.
TEST(TriggerEvents, CodesGiveTheirEntriesOrDecodedActions) {
    const EventCase cases[] = {
        {1, "before insert"},           {17, "before INSERT or update"},
        {114, "after insert or update or delete"}, {8194, "on transaction start"},
        {11, "before update or insert"}, {0, ""},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TriggerEventText(c.code), c.text);
    }
    // TriggerTypeToEvent returns -1 for a code with no entry. With false as its second argument,
    // EventToTriggerType gives database-level events such as on transaction start, and 0 for index
    // 7.
    EXPECT_EQ(TriggerTypeToEvent(27), 5);
    EXPECT_EQ(TriggerTypeToEvent(11), -1);
    EXPECT_EQ(EventToTriggerType(13, true), 114);
    EXPECT_EQ(EventToTriggerType(2, false), 8194);
    EXPECT_EQ(EventToTriggerType(7, false), 0);
}

// RuleToIndex ignores letter case; RESTRICT has no entry and maps to -1, and IndexToRule maps -1
// back to RESTRICT.
TEST(TriggerEvents, RulesMapToTheirEntries) {
    EXPECT_EQ(RuleToIndex("NO ACTION"), 0);
    EXPECT_EQ(RuleToIndex("cascade"), 1);
    EXPECT_EQ(RuleToIndex("SET NULL"), 2);
    EXPECT_EQ(RuleToIndex("SET DEFAULT"), 3);
    EXPECT_EQ(RuleToIndex("RESTRICT"), -1);
    EXPECT_EQ(IndexToRule(-1), "RESTRICT");
    EXPECT_EQ(IndexToRule(2), "SET NULL");
}

}  // namespace
