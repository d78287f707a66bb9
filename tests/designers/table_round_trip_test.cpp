// The designer's scripts on real databases: a table scripted in script mode is recreated
// elsewhere as it was; edits made through the model run in one transaction, keep the rows and
// give the table that the same DDL written by hand gives; a failed run applies nothing.
#include <gtest/gtest.h>

#include <functional>

#include "designer_fixture.h"
#include "designers/column_grid_model.h"
#include "platform/fb/error.h"
#include "platform/user_error.h"

using namespace designer_testing;

namespace {

// Scripts ITEMS as built by createItems in one database, runs that script in a second database
// that starts with kParentTables, and scripts ITEMS again there. The two texts must be equal
// character for character, so the script is a fixed point: anything it leaves out or writes
// differently shows up as a difference here.
TEST(TableRoundTrip, ScriptModeRecreatesEveryColumnKeyIndexCheckAndTrigger) {
    DesignerDatabase source("RoundTripSource");
    source.createItems();
    // This text is the reference. The target's own script of ITEMS is compared with it below, so
    // names, column order, spacing and statement order must all come back unchanged.
    const std::string script = WholeScript(source.connection(), "ITEMS");

    DesignerDatabase target("RoundTripTarget", kParentTables);
    std::string memo;
    // On failure, memo holds what the run reported. Printing the whole script beside it shows the
    // failing statement in context.
    ASSERT_TRUE(target.execute(script, memo)) << memo << "\n" << script;
    // Equality here means the target holds ITEMS exactly as the source does, as far as WholeScript
    // can tell.
    EXPECT_EQ(WholeScript(target.connection(), "ITEMS"), script);
    // Unnamed keys come back unnamed; inactive stays inactive.
    EXPECT_EQ(target.scalar("select rdb$index_inactive from rdb$indices "
                            "where rdb$index_name = 'IX_ITEMS_INACTIVE'"),
              "1");
    // Counts T's constraints that carry database-made INTEG_ names, leaving out the NOT NULL ones.
    // Four must exist in the target, so the script must have created them without names rather
    // than copying the source's generated names.
    EXPECT_EQ(target.scalar("select count(*) from rdb$relation_constraints "
                            "where rdb$relation_name = 'ITEMS' and rdb$constraint_name "
                            "starting with 'INTEG_' and rdb$constraint_type <> 'NOT NULL'"),
              "4");
}

// The table every edit case starts from: PARENT for the foreign keys, T with the named primary key
// PK_T, a default on QTY, an ascending index on NAME and a descending index on QTY. Each case's
// expected DDL repeats this with the edit applied by hand.
constexpr const char* kBaseTable =
    "create table parent (id integer not null primary key);"
    "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
    "note varchar(10), constraint pk_t primary key (id));"
    "create index ix_t_name on t (name);"
    "create descending index ix_t_qty on t (qty);";

// Shorthand for the text values the cases type into design fields.
fb::Value text(const char* t) { return fb::Value::text(t); }

// Names typed into the column grid's name cells one after another, each into the row that
// showed the first name before anything was typed: on the way two rows may show one name.
void typeNamesInGrid(TableDesign& d,
                     std::initializer_list<std::pair<const char*, const char*>> typed) {
    // The same model the designer's column grid uses, so typing goes through its setData path
    // rather than straight into the design.
    ColumnGridModel grid(d);
    // Every row is looked up before any name is typed. Take {NAME→NOTE, NOTE→NAME}: once NOTE has
    // been typed into NAME's row, two rows show NOTE, and looking up "NOTE" at that point could
    // land on the wrong one.
    std::vector<std::pair<int, QString>> cells;
    for (const auto& [column, name] : typed)
        cells.emplace_back(grid.rowOfRecNo(d.FindColumn(column)), QString::fromUtf8(name));
    for (const auto& [row, name] : cells) {
        // A fatal assertion inside this void helper only returns from the helper. The calling case
        // keeps running and its later checks fail visibly.
        ASSERT_GE(row, 0) << name.toStdString();
        // setData returns false when the grid refuses the typed value. That ends the typing and
        // fails the case.
        ASSERT_TRUE(grid.setData(grid.index(row, ColumnGridModel::Name), name));
    }
}

// One edit to the loaded T, the table it must give, and a check that the existing row survived the
// run.
struct EditCase {
    const char* name;
    // Applied to the design loaded after `before` has run, so the edit can refer to the columns
    // and keys that `before` added.
    std::function<void(TableDesign&)> edit;
    // The table the edit must give, written by hand (T and its indexes, after the parent).
    const char* expected;
    // A query whose first value shows the row survived, and that value.
    const char* dataQuery;
    // Compared with the text db.scalar returns. For example, QTY holding 2.5 as numeric(9,2) reads
    // back as "2.50".
    const char* dataValue;
    // Run on the edited database after its row is in: what the edit must cope with.
    const char* before = "";
};

// Every case runs on a fresh database holding PARENT row 1 and T row (1, 'a', 2.5, 'n'). Each
// dataValue below is read from that row under the columns' new names.
const EditCase kEdits[] = {
    {"rename column",
     [](TableDesign& d) { SetColumnField(d, "NAME", "field_name", text("title")); },
     "create table t (id integer not null, title varchar(20), qty numeric(9,2) default 0, "
     "note varchar(10), constraint pk_t primary key (id));"
     "create index ix_t_name on t (title); create descending index ix_t_qty on t (qty);",
     "select title from t", "a"},
    {"widen varchar and numeric",
     [](TableDesign& d) {
         // For VARCHAR the length is the size. For NUMERIC it is the precision, so QTY goes from
         // numeric(9,2) to numeric(12,2) with its scale kept, as the expected DDL shows.
         SetColumnField(d, "NAME", "field_length", fb::Value::integer(40));
         SetColumnField(d, "QTY", "field_length", fb::Value::integer(12));
     },
     "create table t (id integer not null, name varchar(40), qty numeric(12,2) default 0, "
     "note varchar(10), constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select qty from t", "2.50"},
    {"set and drop not null",
     [](TableDesign& d) {
         // As the expected DDL shows, "N" gives NOTE a NOT NULL, and "Y" takes ID's away. The
         // row's NOTE is 'n', so the new NOT NULL holds for the existing data.
         SetColumnField(d, "NOTE", "field_null", text("N"));
         SetColumnField(d, "ID", "field_null", text("Y"));
         // ID leaves the key. The expected table then has no primary key at all, and ID has no NOT
         // NULL.
         d.ToggleKey(d.FindColumn("ID"));
     },
     "create table t (id integer, name varchar(20), qty numeric(9,2) default 0, "
     "note varchar(10) not null);"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select note from t", "n"},
    {"change and drop defaults",
     [](TableDesign& d) {
         // Defaults are SQL text: "1" is a number, and "'z'" is a string literal with its quotes
         // typed in.
         SetColumnField(d, "QTY", "field_default", text("1"));
         SetColumnField(d, "NOTE", "field_default", text("'z'"));
     },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 1, "
     "note varchar(10) default 'z', constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select count(*) from t", "1"},
    {"append, insert before and move columns",
     [](TableDesign& d) {
         // With no argument, AppendColumn adds at the end (FLAG comes last). Given a column
         // record, it inserts before that column, so CODE lands before NAME.
         const int flag = d.AppendColumn();
         d.SetColumnValue(flag, "field_name", text("FLAG"));
         d.SetColumnValue(flag, "field_type", text("BOOLEAN"));
         d.SetColumnValue(flag, "field_default", text("true"));
         const int code = d.AppendColumn(d.FindColumn("NAME"));
         d.SetColumnValue(code, "field_name", text("CODE"));
         d.SetColumnValue(code, "field_type", text("CHAR"));
         d.SetColumnValue(code, "field_length", fb::Value::integer(3));
         // Moves NOTE before ID, which gives the final order note, id, code, name, qty, flag.
         d.MoveColumns({"NOTE"}, d.FindColumn("ID"));
     },
     "create table t (note varchar(10), id integer not null, code char(3), name varchar(20), "
     "qty numeric(9,2) default 0, flag boolean default true, constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select name from t", "a"},
    // Firebird makes a computed column only after the columns it uses.
    {"add a computed column before the column it uses",
     [](TableDesign& d) {
         // DOUBLED is appended before EXTRA exists, and its expression uses EXTRA. The expected
         // DDL adds DOUBLED only after EXTRA, then moves it into place.
         const int doubled = d.AppendColumn();
         d.SetColumnValue(doubled, "field_name", text("DOUBLED"));
         // A computed column gets an expression and no field_type.
         d.SetColumnValue(doubled, "computed", text("extra * 2"));
         const int extra = d.AppendColumn();
         d.SetColumnValue(extra, "field_name", text("EXTRA"));
         d.SetColumnValue(extra, "field_type", text("INTEGER"));
         d.SetColumnValue(extra, "field_default", text("4"));
         // Moving DOUBLED before NAME puts it second, after ID. That is "position 2" in the
         // expected DDL, where positions count from 1.
         d.MoveColumns({"DOUBLED"}, d.FindColumn("NAME"));
     },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "note varchar(10), extra integer default 4, constraint pk_t primary key (id));"
     "alter table t add doubled computed by (extra * 2); alter table t alter doubled position 2;"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select count(*) from t", "1"},
    {"delete a column",
     [](TableDesign& d) { d.DeleteColumn(d.FindColumn("NOTE")); },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select qty from t", "2.50"},
    {"extend the primary key",
     [](TableDesign& d) { d.ToggleKey(d.FindColumn("NAME")); },
     "create table t (id integer not null, name varchar(20) not null, "
     "qty numeric(9,2) default 0, note varchar(10), constraint pk_t primary key (id, name));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select name from t", "a"},
    {"index active, unique, descending, compound, deleted",
     [](TableDesign& d) {
         // The expected DDL shows what these values give to IX_T_NAME: unique, descending and
         // inactive.
         d.SetIndex("IX_T_NAME", {"", 1, 1, 1});
         d.DeleteObject(DesignKind::Index, "IX_T_QTY");
         // AddObject returns the name it chose for the new index. The expected DDL spells that
         // name out, so the choice is checked too. Slots 0 and 1 make the index compound, on (qty,
         // id) in that order.
         const std::string added = d.AddObject(DesignKind::Index);
         d.SetIndexColumn(added, 0, "QTY");
         d.SetIndexColumn(added, 1, "ID");
     },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "note varchar(10), constraint pk_t primary key (id));"
     "create unique descending index ix_t_name on t (name); alter index ix_t_name inactive;"
     "create index pk_t1 on t (qty, id);",
     "select count(*) from t", "1"},
    {"foreign key, check and trigger added",
     [](TableDesign& d) {
         // The expected DDL shows the result: a key named rf_t on ID referring to PARENT, with ON
         // DELETE CASCADE and the default update rule.
         const std::string fk = d.AddObject(DesignKind::ForeignKey);
         d.SetForeignKey(fk, {"PARENT", "NO ACTION", "CASCADE"});
         d.SetForeignKeyColumns(fk, 0, "ID", "ID");
         const std::string check = d.AddObject(DesignKind::Check);
         d.SetCheck(check, "qty >= 0");
         const std::string trigger = d.AddObject(DesignKind::Trigger);
         // The trigger is not in `expected`, because kExpectedTrigger is run on its own for this
         // case. It holds position 5, active, before insert, and this body.
         d.SetTrigger(trigger, {5, 1, 0, "AS \r\nBEGIN\r\n  new.qty = 3;\r\nEND"});
     },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "note varchar(10), constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);"
     "alter table t add constraint rf_t foreign key (id) references parent (id) "
     "on delete cascade;"
     "alter table t add constraint ck_t CHECK (qty >= 0);",
     "select count(*) from t", "1"},
    {"names that need quotes",
     [](TableDesign& d) {
         // Typed with quotes, the name keeps its non-ASCII letters, its space and its doubled
         // quotes. "select" typed bare is stored as SELECT and must be quoted in DDL. The
         // description "it's" becomes a comment with its apostrophe doubled.
         SetColumnField(d, "NOTE", "field_name", text("\"备注 \"\"x\"\"\""));
         const int added = d.AppendColumn();
         d.SetColumnValue(added, "field_name", text("select"));
         d.SetColumnValue(added, "field_type", text("integer"));
         d.SetColumnValue(added, "field_desc", text("it's"));
     },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "\"备注 \"\"x\"\"\" varchar(10), \"SELECT\" integer, constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);"
     "comment on column t.\"SELECT\" is 'it''s';",
     "select \"备注 \"\"x\"\"\" from t", "n"},
    {"rename a foreign key",
     [](TableDesign& d) { d.RenameObject(DesignKind::ForeignKey, "FK_T_PARENT", "fk_emp_dept"); },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "note varchar(10), constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);"
     "alter table t add constraint fk_emp_dept foreign key (id) references parent (id);",
     "select count(*) from rdb$relation_constraints where rdb$constraint_name = 'FK_EMP_DEPT'", "1",
     "alter table t add constraint fk_t_parent foreign key (id) references parent (id);"},
    // Firebird renames no column a key holds: the key goes before the rename and comes back.
    {"rename a column of the primary key and of a unique key",
     [](TableDesign& d) {
         // `before` adds UQ_T_NOTE on NOTE, so PK_T and UQ_T_NOTE each hold a renamed column. The
         // row is then read as t_id = 1.
         SetColumnField(d, "ID", "field_name", text("T_ID"));
         SetColumnField(d, "NOTE", "field_name", text("REMARK"));
     },
     "create table t (t_id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "remark varchar(10), constraint pk_t primary key (t_id), "
     "constraint uq_t_note unique (remark));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select t_id from t", "1", "alter table t add constraint uq_t_note unique (note);"},
    // The index is made again on the column's new name.
    {"rename a column, then change its index",
     [](TableDesign& d) {
         // After the rename, no column called QTY exists. The changed index must therefore be made
         // on AMOUNT, and it is unique and ascending as the expected DDL shows.
         SetColumnField(d, "QTY", "field_name", text("AMOUNT"));
         d.SetIndex("IX_T_QTY", {"", 1, 0, 0});
     },
     "create table t (id integer not null, name varchar(20), amount numeric(9,2) default 0, "
     "note varchar(10), constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create unique index ix_t_qty on t (amount);",
     "select amount from t", "2.50"},
    // Both sides of a key that refers to its own table follow.
    {"rename the columns of a key to its own table",
     [](TableDesign& d) {
         // `before` adds UP_ID and FK_T_UP from UP_ID to T's ID. Both ends of that key are renamed
         // here, and its delete rule becomes CASCADE.
         SetColumnField(d, "ID", "field_name", text("T_ID"));
         SetColumnField(d, "UP_ID", "field_name", text("PARENT"));
         d.SetForeignKey("FK_T_UP", {"T", "", "CASCADE"});
     },
     "create table t (t_id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "note varchar(10), parent integer, constraint pk_t primary key (t_id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);"
     "alter table t add constraint fk_t_up foreign key (parent) references t (t_id) "
     "on delete cascade;",
     "select t_id from t", "1",
     "alter table t add up_id integer;"
     "alter table t add constraint fk_t_up foreign key (up_id) references t (id);"},
    // Only a new computed expression waits for the columns it uses; the renames beside it
    // keep the order they were made in, or X would take C's name while C still has it.
    {"renames keep their order beside a computed column",
     [](TableDesign& d) {
         // `before` made C computed as e + 1 and set e = 4, x = 7. After the renames D is that
         // computed column and C is the old X, so c + d = 7 + (4 + 1) = 12. If X were renamed
         // first, it would collide with C.
         SetColumnField(d, "C", "field_name", text("D"));
         SetColumnField(d, "X", "field_name", text("C"));
         SetColumnField(d, "E", "field_default", text("0"));
     },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "note varchar(10), e integer default 0, c integer, d computed by (e + 1), "
     "constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select c + d from t", "12",
     "alter table t add e integer; alter table t add x integer;"
     "alter table t add c computed by (e + 1); update t set e = 4, x = 7;"},
    {"a changed computed expression waits for a column added after it, its rename does not",
     [](TableDesign& d) {
         // `before` made C computed as qty * 2. C gets a new expression on EXTRA and the name D,
         // NOTE takes the free name C, and EXTRA is added last. D goes back to position 5, where
         // the old C stood, and reading c gives NOTE's 'n'.
         SetColumnField(d, "C", "computed", text("extra + 1"));
         SetColumnField(d, "C", "field_name", text("D"));
         SetColumnField(d, "NOTE", "field_name", text("C"));
         const int extra = d.AppendColumn();
         d.SetColumnValue(extra, "field_name", text("EXTRA"));
         d.SetColumnValue(extra, "field_type", text("INTEGER"));
     },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "c varchar(10), extra integer, constraint pk_t primary key (id));"
     "alter table t add d computed by ( extra + 1); alter table t alter d position 5;"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select c from t", "n", "alter table t add c computed by (qty * 2);"},
    // Firebird keeps no two columns of one name: a name passes on only once it is free.
    {"two columns swap their names through a free one",
     [](TableDesign& d) {
         // A swap through the free name TMP. IX_T_NAME follows the old NAME column, now called
         // NOTE, and note || name = 'a' || 'n' = "an".
         SetColumnField(d, "NAME", "field_name", text("TMP"));
         SetColumnField(d, "NOTE", "field_name", text("NAME"));
         SetColumnField(d, "TMP", "field_name", text("NOTE"));
     },
     "create table t (id integer not null, note varchar(20), qty numeric(9,2) default 0, "
     "name varchar(10), constraint pk_t primary key (id));"
     "create index ix_t_name on t (note); create descending index ix_t_qty on t (qty);",
     "select note || name from t", "an"},
    // For a moment two columns share a name: the index and the keys follow the column that
    // was renamed, not the one that has its name.
    {"two columns swap their names typed straight into the grid",
     [](TableDesign& d) { typeNamesInGrid(d, {{"NAME", "NOTE"}, {"NOTE", "NAME"}}); },
     "create table t (id integer not null, note varchar(20), qty numeric(9,2) default 0, "
     "name varchar(10), constraint pk_t primary key (id), constraint uq_t_note unique (name));"
     "create index ix_t_name on t (note); create descending index ix_t_qty on t (qty);",
     "select note || name from t", "an", "alter table t add constraint uq_t_note unique (note);"},
    {"a key column and an indexed one swap their names in the grid",
     [](TableDesign& d) { typeNamesInGrid(d, {{"NAME", "ID"}, {"ID", "NAME"}}); },
     "create table t (name integer not null, id varchar(20), qty numeric(9,2) default 0, "
     "note varchar(10), constraint pk_t primary key (name));"
     "create index ix_t_name on t (id); create descending index ix_t_qty on t (qty);",
     "select name || id from t", "1a"},
    {"a foreign key column and an indexed one swap their names in the grid",
     [](TableDesign& d) { typeNamesInGrid(d, {{"PARENT_ID", "QTY"}, {"QTY", "PARENT_ID"}}); },
     "create table t (id integer not null, name varchar(20), parent_id numeric(9,2) default 0, "
     "note varchar(10), qty integer, constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (parent_id);"
     "alter table t add constraint fk_t_parent foreign key (qty) references parent (id);",
     "select qty from t", "1",
     "alter table t add parent_id integer; update t set parent_id = 1;"
     "alter table t add constraint fk_t_parent foreign key (parent_id) references parent (id);"},
    {"three names passed round, one of 31 bytes",
     [](TableDesign& d) {
         // The quoted name is ten three-byte UTF-8 characters plus X, which makes 31 bytes.
         // `before` adds that column holding 9. Four renames pass the names around, and the old
         // column, now NOTE, still reads 9.
         SetColumnField(d, "名字名字名字名字名字X", "field_name", text("X1"));
         SetColumnField(d, "NAME", "field_name", text("\"名字名字名字名字名字X\""));
         SetColumnField(d, "NOTE", "field_name", text("name"));
         SetColumnField(d, "X1", "field_name", text("note"));
     },
     "create table t (id integer not null, \"名字名字名字名字名字X\" varchar(20), "
     "qty numeric(9,2) default 0, name varchar(10), note integer, "
     "constraint pk_t primary key (id));"
     "create index ix_t_name on t (\"名字名字名字名字名字X\");"
     "create descending index ix_t_qty on t (qty);",
     "select note from t", "9",
     "alter table t add \"名字名字名字名字名字X\" integer;"
     "update t set \"名字名字名字名字名字X\" = 9;"},
    {"a name taken by a rename before its column was dropped",
     [](TableDesign& d) {
         // The record is taken before NAME becomes NOTE. Afterwards two columns show NOTE, and
         // looking it up by name could find the renamed one.
         const int note = d.FindColumn("NOTE");
         SetColumnField(d, "NAME", "field_name", text("NOTE"));
         d.DeleteColumn(note);
     },
     "create table t (id integer not null, note varchar(20), qty numeric(9,2) default 0, "
     "constraint pk_t primary key (id));"
     "create index ix_t_name on t (note); create descending index ix_t_qty on t (qty);",
     "select note from t", "a"},
    {"an added column named after one renamed since",
     [](TableDesign& d) {
         // The new column takes the name NOTE only after NOTE has been renamed REMARK. The run
         // must rename before it adds, or two columns would share the name.
         const int added = d.AppendColumn();
         SetColumnField(d, "NOTE", "field_name", text("REMARK"));
         d.SetColumnValue(added, "field_name", text("NOTE"));
         d.SetColumnValue(added, "field_type", text("VARCHAR"));
         d.SetColumnValue(added, "field_length", fb::Value::integer(5));
     },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "remark varchar(10), note varchar(5), constraint pk_t primary key (id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select remark from t", "n"},
    // Firebird changes the type of no column a key holds: the keys go before and come back.
    {"key columns retyped",
     [](TableDesign& d) {
         // `before` adds UQ_T_NOTE on NOTE, the column UP_ID, and FK_T_UP from UP_ID to ID. So the
         // retyped ID and NOTE sit in keys, and UP_ID sits in a key that refers to ID.
         SetColumnField(d, "ID", "field_type", text("BIGINT"));
         SetColumnField(d, "NOTE", "field_length", fb::Value::integer(30));
         SetColumnField(d, "UP_ID", "field_type", text("BIGINT"));
     },
     "create table t (id bigint not null, name varchar(20), qty numeric(9,2) default 0, "
     "note varchar(30), up_id bigint, constraint pk_t primary key (id), "
     "constraint uq_t_note unique (note));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);"
     "alter table t add constraint fk_t_up foreign key (up_id) references t (id);",
     "select note from t", "n",
     "alter table t add constraint uq_t_note unique (note);"
     "alter table t add up_id integer;"
     "alter table t add constraint fk_t_up foreign key (up_id) references t (id);"},
    // Every object that gives up its name is dropped before any is made.
    {"a key and an index, two checks, two triggers swap their names",
     [](TableDesign& d) {
         // Swaps two names of each kind through the free name SWAPPED. For indexes the pair is
         // PK_T, the primary key's name, and IX_T_QTY. For checks and triggers it is the first and
         // last name Names returns. The expected DDL shows every pair exchanged.
         for (DesignKind kind : {DesignKind::Index, DesignKind::Check, DesignKind::Trigger}) {
             const std::vector<std::string> names = d.Names(kind);
             const std::string first = kind == DesignKind::Index ? "PK_T" : names.front();
             const std::string second = kind == DesignKind::Index ? "IX_T_QTY" : names.back();
             d.RenameObject(kind, first, "SWAPPED");
             d.RenameObject(kind, second, first);
             d.RenameObject(kind, "SWAPPED", second);
         }
     },
     "create table t (id integer not null, name varchar(20), qty numeric(9,2) default 0, "
     "note varchar(10), constraint ix_t_qty primary key (id));"
     "create index ix_t_name on t (name); create descending index pk_t on t (qty);"
     "alter table t add constraint ck_b check (qty >= 0);"
     "alter table t add constraint ck_a check (id > 0);"
     "create trigger tg_b for t active before insert position 1 as begin end;"
     "create trigger tg_a for t active before update position 2 as begin end;",
     "select count(*) from t", "1",
     "alter table t add constraint ck_a check (qty >= 0);"
     "alter table t add constraint ck_b check (id > 0);"
     "create trigger tg_a for t active before insert position 1 as begin end;"
     "create trigger tg_b for t active before update position 2 as begin end;"},
};

// The primary key on (NAME, ID), against the grid's order, with CHILD's foreign key using it.
constexpr const char* kKeyOnNameAndId =
    "alter table t alter name set not null; alter table t drop constraint pk_t;"
    "alter table t add constraint pk_t primary key (name, id);";
// CHILD's key refers to T's (name, id) key, so the database will not drop PK_T while CHILD exists.
// A case whose script drops and recreates that key for nothing fails. The row ('a', 1) matches T's
// row, so the key holds.
constexpr const char* kChildUsingTheKey =
    "create table child (c_name varchar(20), c_id integer, "
    "constraint fk_child foreign key (c_name, c_id) references t (name, id));"
    "insert into child values ('a', 1);";
// The primary key on (NOTE, NAME, ID).
constexpr const char* kKeyOnThree =
    "alter table t alter name set not null; alter table t alter note set not null;"
    "alter table t drop constraint pk_t;"
    "alter table t add constraint pk_t primary key (note, name, id);";

// Plain concatenation with no separators added. Every part already ends with ";", so the
// statements stay apart.
std::string joined(std::initializer_list<const char*> parts) {
    std::string out;
    for (const char* part : parts) out += part;
    return out;
}

// A std::string at namespace scope that is defined before kKeyEdits. The c_str() pointers stored
// below therefore point into a string that already exists and lives for the whole program.
const std::string kKeyBefore = joined({kKeyOnNameAndId, kChildUsingTheKey});

// A key the database holds is scripted only when its columns change, and then keeps the
// order of the columns it keeps: a key dropped for nothing is refused while a foreign key
// uses it.
const EditCase kKeyEdits[] = {
    {"a column added and a default set leave the key as it is",
     [](TableDesign& d) {
         // The new column and QTY's default touch no key column. The script must leave PK_T alone,
         // or CHILD's reference would make the run fail.
         const int extra = d.AppendColumn();
         d.SetColumnValue(extra, "field_name", text("EXTRA"));
         d.SetColumnValue(extra, "field_type", text("INTEGER"));
         SetColumnField(d, "QTY", "field_default", text("5"));
     },
     "create table t (id integer not null, name varchar(20) not null, "
     "qty numeric(9,2) default 5, note varchar(10), extra integer, "
     "constraint pk_t primary key (name, id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select c_name from child", "a", kKeyBefore.c_str()},
    {"a column renamed, retyped and moved leaves the key as it is",
     [](TableDesign& d) {
         // Retyping and moving find the column by its new name, REMARK. NOTE is outside the key
         // (name, id), so the key stays as it is.
         SetColumnField(d, "NOTE", "field_name", text("REMARK"));
         SetColumnField(d, "REMARK", "field_length", fb::Value::integer(30));
         d.MoveColumns({"REMARK"}, d.FindColumn("ID"));
     },
     "create table t (remark varchar(30), id integer not null, name varchar(20) not null, "
     "qty numeric(9,2) default 0, constraint pk_t primary key (name, id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select remark from t", "n", kKeyBefore.c_str()},
    {"a column flagged into the key follows the key's columns",
     [](TableDesign& d) { d.ToggleKey(d.FindColumn("QTY")); },
     "create table t (id integer not null, name varchar(20) not null, "
     "qty numeric(9,2) default 0 not null, note varchar(10), "
     "constraint pk_t primary key (name, id, qty));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select qty from t", "2.50", kKeyOnNameAndId},
    {"a renamed key column stays in its place in the key",
     [](TableDesign& d) { SetColumnField(d, "NAME", "field_name", text("TITLE")); },
     "create table t (id integer not null, title varchar(20) not null, "
     "qty numeric(9,2) default 0, note varchar(10), constraint pk_t primary key (title, id));"
     "create index ix_t_name on t (title); create descending index ix_t_qty on t (qty);",
     "select title from t", "a", kKeyOnNameAndId},
    {"a column taken out of the key leaves the others in their order",
     [](TableDesign& d) { d.ToggleKey(d.FindColumn("NAME")); },
     "create table t (id integer not null, name varchar(20) not null, "
     "qty numeric(9,2) default 0, note varchar(10) not null, "
     "constraint pk_t primary key (note, id));"
     "create index ix_t_name on t (name); create descending index ix_t_qty on t (qty);",
     "select name from t", "a", kKeyOnThree},
    {"a key column dropped leaves the others in their order",
     [](TableDesign& d) {
         // The index on NAME is deleted with the column. The key goes from (note, name, id) to
         // (note, id), keeping the order of the columns that remain.
         d.DeleteObject(DesignKind::Index, "IX_T_NAME");
         d.DeleteColumn(d.FindColumn("NAME"));
     },
     "create table t (id integer not null, qty numeric(9,2) default 0, "
     "note varchar(10) not null, constraint pk_t primary key (note, id));"
     "create descending index ix_t_qty on t (qty);",
     "select note from t", "n", kKeyOnThree},
};

// The trigger of the foreign-key case is created by hand after the table: its body holds ";".
constexpr const char* kExpectedTrigger =
    "CREATE TRIGGER TG_T ACTIVE before insert POSITION 5 ON T AS \nBEGIN\n  new.qty = 3;\nEND";

// Loads T, applies the edit, runs the built script, then compares the result with the same table
// made by hand in a second database. It also checks that the design has nothing left to script and
// that the row survived.
void expectEditGivesTheTable(const EditCase& c) {
    // All cases share one TEST, so the trace puts the case's name on every failure.
    SCOPED_TRACE(c.name);
    DesignerDatabase db("EditDb", kBaseTable);
    // Parent row 1 lets a foreign key from T's ID = 1 hold against the existing row.
    db.run("insert into parent values (1)");
    db.run("insert into t values (1, 'a', 2.5, 'n')");
    // An empty `before` runs nothing.
    db.runScript(c.before);
    // Loaded after `before`, so the design sees the objects it added.
    auto design = LoadedDesign(db.connection(), "T");
    c.edit(*design);
    // Every test here calls this after the edits and before BuildScript.
    design->SyncPrimaryKeyIndex();
    const std::string script = BuildScript(*design);
    std::string memo;
    // On failure, the database's message comes first and the script follows it.
    ASSERT_TRUE(db.execute(script, memo)) << memo << "\n" << script;
    // After a successful run the change logs are merged. From then on the design must report no
    // changes and build an empty script, so the same edit is never scripted twice.
    design->MergeChangeLogs();
    EXPECT_FALSE(design->HasChanges());
    EXPECT_EQ(BuildScript(*design), "");

    // The reference database starts with the same PARENT table, so the foreign keys in the
    // expected DDL have a table to refer to.
    DesignerDatabase expected("ExpectedDb", "create table parent (id integer not null "
                                            "primary key);");
    expected.runScript(c.expected);
    // Only the "foreign key, check and trigger added" case has this text in its name. Its trigger
    // body holds ";", so it is run as a single statement.
    if (std::string(c.name).find("trigger added") != std::string::npos)
        expected.run(kExpectedTrigger);
    // The two catalogs must script identically. The built script is printed so a difference can be
    // traced to a statement.
    EXPECT_EQ(WholeScript(db.connection(), "T"), WholeScript(expected.connection(), "T"))
        << script;
    // Reads the row back under its new column names.
    EXPECT_EQ(db.scalar(c.dataQuery), c.dataValue);
}

TEST(TableRoundTrip, EditsThroughTheModelGiveTheTableTheSameDdlGivesAndKeepTheRows) {
    for (const EditCase& c : kEdits) expectEditGivesTheTable(c);
}

TEST(TableRoundTrip, APrimaryKeyIsScriptedOnlyWhenItsColumnsChangeAndKeepsTheirOrder) {
    for (const EditCase& c : kKeyEdits) expectEditGivesTheTable(c);
}

// In the next test, NOTE holds a null, so setting NOT NULL on it fails at commit. By then the ADD
// of EXTRA has already run.
TEST(TableRoundTrip, AFailedRunAppliesNothingAndKeepsTheLogsForTheSameScript) {
    DesignerDatabase db("FailDb", kBaseTable);
    // Gives NOTE a null in the row.
    db.run("insert into t values (1, 'a', 2.5, null)");
    auto design = LoadedDesign(db.connection(), "T");
    const int added = design->AppendColumn();
    design->SetColumnValue(added, "field_name", text("EXTRA"));
    design->SetColumnValue(added, "field_type", text("INTEGER"));
    // A null in NOTE makes the commit refuse NOT NULL, after every statement ran.
    SetColumnField(*design, "NOTE", "field_null", text("N"));
    design->SyncPrimaryKeyIndex();
    const std::string script = BuildScript(*design);
    // Taken before the run, to show afterwards that nothing stayed.
    const std::string before = WholeScript(db.connection(), "T");

    std::string memo;
    // The commit fails, and so does the whole run.
    EXPECT_FALSE(db.execute(script, memo));
    EXPECT_NE(memo.find("NOT NULL because there are NULLs present"), std::string::npos) << memo;
    // The table is unchanged, so the ADD of EXTRA that ran earlier did not stay either.
    EXPECT_EQ(WholeScript(db.connection(), "T"), before);
    // No MergeChangeLogs after a failed run, so the logs are kept and the same script is built
    // again.
    EXPECT_TRUE(design->HasChanges());
    EXPECT_EQ(BuildScript(*design), script);

    // The same script runs once the data allows it.
    db.run("update t set note = 'n'");
    // Once NOTE holds a value, the identical script succeeds.
    ASSERT_TRUE(db.execute(script, memo)) << memo;
    EXPECT_EQ(db.scalar("select count(*) from rdb$relation_fields where rdb$relation_name = 'T' "
                        "and rdb$field_name = 'EXTRA'"),
              "1");
}

// In the next test, the second statement renames NOTE to the existing name NAME, and the database
// refuses it. The ADD of EXTRA before it must not stay.
TEST(TableRoundTrip, AStatementFailingMidwayLeavesTheEarlierOnesUndone) {
    DesignerDatabase db("MidwayDb", kBaseTable);
    auto design = LoadedDesign(db.connection(), "T");
    const int added = design->AppendColumn();
    design->SetColumnValue(added, "field_name", text("EXTRA"));
    design->SetColumnValue(added, "field_type", text("INTEGER"));
    SetColumnField(*design, "NOTE", "field_name", text("NAME"));  // a name taken already
    const std::string script = BuildScript(*design);
    std::string memo;
    EXPECT_FALSE(db.execute(script, memo));
    // rfind(…, 0) == 0 is a starts-with test: memo begins with the statement that failed.
    EXPECT_EQ(memo.rfind("ALTER TABLE T ALTER COLUMN NOTE TO NAME", 0), 0u) << memo;
    EXPECT_NE(memo.find("A column with that name already exists"), std::string::npos) << memo;
    // A count of 0 shows the earlier ADD was undone along with the failed rename.
    EXPECT_EQ(db.scalar("select count(*) from rdb$relation_fields where rdb$relation_name = 'T' "
                        "and rdb$field_name = 'EXTRA'"),
              "0");
}

// Names typed in the grid and the prompt are the names the catalog holds, in either dialect;
// after the run the model holds them as stored, so it and the table reloaded take a second
// edit alike.
TEST(TableRoundTrip, ANewTableOfTypedNamesIsCreatedAndThenAlteredUnderItsNames) {
    // Same steps and same expected text in dialect 3 and dialect 1.
    for (int dialect : {3, 1}) {
        SCOPED_TRACE("dialect " + std::to_string(dialect));
        // An empty database: T_NEW is the only table the script makes.
        DesignerDatabase db("NewTableDb", {}, dialect);
        TableDesign design;
        design.is_new = true;
        design.dialect = dialect;
        const int id = design.AppendColumn();
        design.SetColumnValue(id, "field_name", text("id"));
        design.SetColumnValue(id, "field_type", text("INTEGER"));
        // The key flag gives ID its NOT NULL in the CREATE TABLE, as the expected text shows.
        design.ToggleKey(id);
        const int name = design.AppendColumn();
        design.SetColumnValue(name, "field_name", text("name"));
        design.SetColumnValue(name, "field_type", text("VARCHAR"));
        design.SetColumnValue(name, "field_length", fb::Value::integer(50));
        design.SyncPrimaryKeyIndex();
        // Before the table has a name, the key's name is the pattern "PK_%s". Once the table is
        // named T_NEW, the script writes PK_T_NEW.
        EXPECT_EQ(design.PrimaryKeyName(), "PK_%s");
        // TypedName turns the typed t_new into T_NEW, the form the catalog stores.
        design.table_name = design.TypedName("t_new");  // the answer to the name prompt
        const std::string script = BuildScript(design);
        // The exact text, including its spacing and line breaks, in both dialects.
        EXPECT_EQ(script,
                  "CREATE TABLE T_NEW (\nID INTEGER NOT NULL ,\nNAME VARCHAR(50)) ;\n\n"
                  "ALTER TABLE T_NEW ADD  CONSTRAINT PK_T_NEW PRIMARY KEY  (ID);");

        std::string memo;
        ASSERT_TRUE(db.execute(script, memo)) << memo;
        // After the run, the new design counts as loaded: is_new is cleared and nothing is left to
        // script.
        design.MergeChangeLogs();
        EXPECT_FALSE(design.is_new);
        EXPECT_EQ(BuildScript(design), "");
        // The catalog holds the columns by their stored names, in grid order.
        EXPECT_EQ(db.scalar("select list(trim(rdb$field_name), ',') from (select rdb$field_name "
                            "from rdb$relation_fields where rdb$relation_name = 'T_NEW' "
                            "order by rdb$field_position)"),
                  "ID,NAME");
        // Built from hand-written DDL in the same dialect for comparison.
        DesignerDatabase expected("NewTableExpected",
                                  "create table t_new (id integer not null, name varchar(50), "
                                  "constraint pk_t_new primary key (id))",
                                  dialect);
        EXPECT_EQ(WholeScript(db.connection(), "T_NEW"),
                  WholeScript(expected.connection(), "T_NEW"));

        // A second design read back from the catalog must take the next edit exactly as the merged
        // one does.
        auto reloaded = LoadedDesign(db.connection(), "T_NEW");
        for (TableDesign* d : {&design, reloaded.get()}) {
            // "Id" is stored as ID, the name the column already has, so it gives no statement.
            // "title" renames NAME to TITLE, and the length is then set through the new name,
            // which gives exactly the two statements expected below.
            d->SetColumnValue(d->FindColumn("ID"), "field_name", text("Id"));
            d->SetColumnValue(d->FindColumn("NAME"), "field_name", text("title"));
            d->SetColumnValue(d->FindColumn("TITLE"), "field_length", fb::Value::integer(60));
            d->SyncPrimaryKeyIndex();
        }
        EXPECT_EQ(BuildScript(design),
                  "ALTER TABLE T_NEW ALTER COLUMN NAME TO TITLE ;\n"
                  "ALTER TABLE T_NEW ALTER COLUMN TITLE TYPE VARCHAR(60) ;");
        // The merged design and the reloaded one hold the same state.
        EXPECT_EQ(BuildScript(*reloaded), BuildScript(design));
        ASSERT_TRUE(db.execute(BuildScript(design), memo)) << memo;
    }
}

// Foreign keys are read when their page is first shown, which can be after the grid renamed a
// column they hold: they take the column's new name, and go before the rename and come back.
TEST(TableRoundTrip, AForeignKeyReadAfterItsColumnWasRenamedHoldsTheNewName) {
    // The next test loads the foreign keys late, as happens when their page is first shown after a
    // grid edit.
    DesignerDatabase db("LateKeyDb", kBaseTable);
    // No action: the triggers of a cascading key stay until commit and hold the column.
    const char* key =
        "alter table t add constraint fk_t_parent foreign key (%s) "
        "references parent (id)";
    db.run("alter table t add parent_id integer");
    // The same key text with %s filled in builds both this table and the expected one.
    db.run(QString::asprintf(key, "parent_id").toStdString());
    TableDesign design;
    design.table_name = "T";
    design.dialect = 3;
    // LoadDesign reads the columns here. The foreign keys are read only by LoadForeignKeys, after
    // the rename.
    LoadDesign(design, db.connection());
    // PARENT_ID is renamed while the design holds no foreign key yet.
    SetColumnField(design, "PARENT_ID", "field_name", text("P_ID"));
    LoadForeignKeys(design, db.connection());
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The key read afterwards pairs the new name P_ID with PARENT's ID.
    EXPECT_EQ(design.ForeignKeyColumns("FK_T_PARENT"), (Pairs{{"P_ID", "ID"}}));

    std::string memo;
    // The key must go before the rename and come back on P_ID. The table then matches one built on
    // P_ID from the start.
    ASSERT_TRUE(db.execute(BuildScript(design), memo)) << memo << "\n" << BuildScript(design);
    DesignerDatabase expected("LateKeyExpected", kBaseTable);
    expected.run("alter table t add p_id integer");
    expected.run(QString::asprintf(key, "p_id").toStdString());
    EXPECT_EQ(WholeScript(db.connection(), "T"), WholeScript(expected.connection(), "T"));
}

// Two names swapped straight in the grid, with other pages shown while the columns share one
// name: leaving the grid, reading the foreign keys and coming back keep the key and the
// foreign key on their columns.
TEST(TableRoundTrip, ANameSwapInTheGridKeepsItsKeysAcrossThePagesShownOnTheWay) {
    // In the next test, T gains PARENT_ID with a key to PARENT, and the row (7, 'a', 2.5, 'n', 1).
    // The check at the end reads 7 || 'a' || 'n' || 1 = "7an1" under the swapped names.
    DesignerDatabase db("SwapPagesDb", kBaseTable);
    db.run("alter table t add parent_id integer");
    db.run("alter table t add constraint fk_t_parent foreign key (parent_id) "
           "references parent (id)");
    db.run("insert into parent values (1)");
    db.run("insert into t values (7, 'a', 2.5, 'n', 1)");
    TableDesign design;
    design.table_name = "T";
    design.dialect = 3;
    LoadDesign(design, db.connection());
    ColumnGridModel grid(design);
    // ASSERT inside the lambda returns only from the lambda. The test keeps going and its later
    // checks fail.
    auto typeName = [&](int row, const char* name) {
        ASSERT_TRUE(grid.setData(grid.index(row, ColumnGridModel::Name), name)) << name;
    };
    auto rowOf = [&](const char* column) { return grid.rowOfRecNo(design.FindColumn(column)); };
    // Rows are taken before any typing, while every name is still unique.
    const int id = rowOf("ID"), name = rowOf("NAME"), parentId = rowOf("PARENT_ID"),
              note = rowOf("NOTE");
    // ID's row now shows NAME and PARENT_ID's row shows NOTE. So two rows share each name while
    // the other pages are shown.
    typeName(id, "NAME");
    typeName(parentId, "NOTE");
    // Leaving the grid, reading the foreign keys and flagging the key columns all happen while the
    // names are shared.
    design.SyncPrimaryKeyIndex();
    LoadForeignKeys(design, db.connection());
    design.FlagKeyColumns();
    // Completes both swaps, and the grid is left again.
    typeName(name, "ID");
    typeName(note, "PARENT_ID");
    design.SyncPrimaryKeyIndex();

    const std::string script = BuildScript(design);
    std::string memo;
    ASSERT_TRUE(db.execute(script, memo)) << memo << "\n" << script;
    DesignerDatabase expected("SwapPagesExpected", "create table parent (id integer not null "
                                                   "primary key);");
    expected.runScript(
        "create table t (name integer not null, id varchar(20), qty numeric(9,2) default 0, "
        "parent_id varchar(10), note integer, constraint pk_t primary key (name));"
        "create index ix_t_name on t (id); create descending index ix_t_qty on t (qty);"
        "alter table t add constraint fk_t_parent foreign key (note) references parent (id);");
    // The key stays on the old ID, now NAME, the index on the old NAME, now ID, and the foreign
    // key on the old PARENT_ID, now NOTE.
    EXPECT_EQ(WholeScript(db.connection(), "T"), WholeScript(expected.connection(), "T"))
        << script;
    EXPECT_EQ(db.scalar("select name || id || parent_id || note from t"), "7an1");
}

// Index, constraint and trigger names are the database's, not the table's: a rename to a name
// another object holds is refused with the page's message, as the run would fail; the names of
// the table's own objects pass, given up in the same run.
TEST(TableRoundTrip, AnObjectIsNotRenamedToANameTheDatabaseHoldsForAnother) {
    // In the next test, OTHER holds PK_OTHER, IX_OTHER, CK_OTHER and TG_OTHER. T gains
    // FK_T_PARENT, CK_T and TG_T beside its own indexes.
    DesignerDatabase db("TakenNamesDb", kBaseTable);
    db.runScript(
        "create table other (id integer not null, constraint pk_other primary key (id));"
        "create index ix_other on other (id);"
        "alter table other add constraint ck_other check (id > 0);"
        "alter table t add parent_id integer;"
        "alter table t add constraint fk_t_parent foreign key (parent_id) references parent (id);"
        "alter table t add constraint ck_t check (qty >= 0);"
        "insert into t values (1, 'a', 2.5, 'n', null);");
    db.run("create trigger tg_other for other before insert as begin end");
    db.run("create trigger tg_t for t before insert as begin end");
    // Each case renames one of T's objects to a typed name. A refused case expects the page's
    // message; an accepted one expects the run to give T an index of that name.
    const struct {
        DesignKind kind;
        const char* renamed;
        const char* typed;
        const char* refusal;  // nullptr: taken, and the run gives the table that name
    } cases[] = {
        {DesignKind::Index, "IX_T_NAME", "ix_other", "索引名称不能重复!"},
        {DesignKind::Index, "IX_T_NAME", "PK_OTHER", "索引名称不能重复!"},
        {DesignKind::Index, "PK_T", "fk_t_parent", "索引名称不能重复!"},
        {DesignKind::ForeignKey, "FK_T_PARENT", "ck_other", "约束名称不能重复!"},
        {DesignKind::Check, "CK_T", "pk_other", "验证名称不能重复!"},
        {DesignKind::Trigger, "TG_T", "tg_other", "触发器名称不能重复!"},
        {DesignKind::Index, "IX_T_NAME", "\"Ix_t_name\"", nullptr},
        {DesignKind::Index, "IX_T_NAME", "ix_t_qty2", nullptr},
    };
    // A fresh design for every case, so a refused rename cannot leave state behind for the next
    // one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto design = LoadedDesign(db.connection(), "T");
        try {
            // A refused rename throws UserError.
            design->RenameObject(c.kind, c.renamed, c.typed);
            // Reaching this line means the rename was accepted. That is right only when the case
            // has no refusal.
            EXPECT_EQ(c.refusal, nullptr) << "taken";
        } catch (const UserError& e) {
            // When a case expected acceptance but got refused, the comparison with "taken" fails
            // and shows the message.
            EXPECT_STREQ(e.what(), c.refusal ? c.refusal : "taken");
            // After a refusal, the design's names of that kind equal those of a freshly loaded T.
            EXPECT_EQ(design->Names(c.kind), LoadedDesign(db.connection(), "T")->Names(c.kind));
            continue;
        }
        // The typed name as the catalog will hold it, used to look the index up after the run.
        const std::string stored = design->TypedName(c.typed);
        std::string memo;
        ASSERT_TRUE(db.execute(BuildScript(*design), memo)) << memo;
        EXPECT_EQ(db.scalar("select count(*) from rdb$indices where rdb$relation_name = 'T' "
                            "and rdb$index_name = '" + stored + "'"),
                  "1");
        // Back to the name the next case starts from.
        auto again = LoadedDesign(db.connection(), "T");
        // Renamed back and run, so the next case finds its starting name in the database.
        again->RenameObject(c.kind, stored, c.renamed);
        ASSERT_TRUE(db.execute(BuildScript(*again), memo)) << memo;
    }
}

// Firebird neither renames a column its primary key holds nor drops a key another table refers
// to: the run fails with the database's message and changes nothing.
TEST(TableRoundTrip, AKeyColumnThatAnotherTableRefersToIsNotRenamed) {
    // In the next test, CHILD refers to T's primary key on ID, so the key cannot be dropped for
    // the rename of ID.
    DesignerDatabase db("ReferencedKeyDb", kBaseTable);
    db.run("create table child (t_ref integer references t (id))");
    auto design = LoadedDesign(db.connection(), "T");
    SetColumnField(*design, "ID", "field_name", text("T_ID"));
    design->SyncPrimaryKeyIndex();
    // Taken before the run, to show afterwards that the failed run left T unchanged.
    const std::string before = WholeScript(db.connection(), "T");
    std::string memo;
    EXPECT_FALSE(db.execute(BuildScript(*design), memo));
    // The run reports the database's own reason for the refusal.
    EXPECT_NE(memo.find("Cannot delete PRIMARY KEY being used in FOREIGN KEY definition"),
              std::string::npos)
        << memo;
    EXPECT_EQ(WholeScript(db.connection(), "T"), before);
}

// D_SALARY carries a default of 0 and CHECK (value > 0). D_CODE carries NOT NULL.
constexpr const char* kDomains =
    "create domain d_salary numeric(10,2) default 0 check (value > 0);"
    "create domain d_code varchar(5) not null;";

// A column on a domain is scripted with the domain, so its CHECK, default and NOT NULL come
// with it; the column's own default and NOT NULL are written beside it.
TEST(TableRoundTrip, ColumnsOnDomainsAreScriptedWithTheirDomains) {
    // SALARY adds its own NOT NULL, CODE has nothing beyond its domain, and BONUS adds its own
    // default of 5.
    DesignerDatabase source("DomainSource", kDomains);
    source.runScript(
        "create table emp (id integer not null primary key, "
        "salary d_salary not null, code d_code, bonus d_salary default 5)");
    const std::string script = WholeScript(source.connection(), "EMP");
    // Each column is written with its domain plus only its own additions. The comma after D_CODE
    // shows nothing else follows CODE.
    for (const char* column :
         {"SALARY D_SALARY NOT NULL", "CODE D_CODE,", "BONUS D_SALARY DEFAULT 5"})
        EXPECT_NE(script.find(column), std::string::npos) << column << "\n" << script;

    // The target needs the same domains before the script's columns can use them.
    DesignerDatabase target("DomainTarget", kDomains);
    std::string memo;
    ASSERT_TRUE(target.execute(script, memo)) << memo << "\n" << script;
    EXPECT_EQ(WholeScript(target.connection(), "EMP"), script);
    // SALARY still takes its type from D_SALARY rather than from a copy of the domain's type.
    EXPECT_EQ(target.scalar("select trim(rdb$field_source) from rdb$relation_fields "
                            "where rdb$relation_name = 'EMP' and rdb$field_name = 'SALARY'"),
              "D_SALARY");
    // A salary of 0 breaks the domain's CHECK (value > 0).
    EXPECT_THROW(target.run("insert into emp (id, salary, code) values (1, 0, 'a')"), fb::Error);
    // A null code breaks D_CODE's NOT NULL, which the column gets only through the domain.
    EXPECT_THROW(target.run("insert into emp (id, salary, code) values (2, 1, null)"), fb::Error);
    target.run("insert into emp (id, salary, code) values (3, 1, 'a')");
    // BONUS's own default, 5, replaces the domain's 0, and numeric(10,2) reads it back as "5.00".
    EXPECT_EQ(target.scalar("select bonus from emp"), "5.00");
}

// A dialect-1 database has no quoted names: a name the catalog holds that needs them is
// refused with the reason when the script is written.
TEST(TableRoundTrip, AStoredNameThatNeedsQuotesIsRefusedForADialectOneDatabase) {
    // In the next test, the database itself is dialect 3. Only the design is set to dialect 1.
    DesignerDatabase db("DialectDb", kBaseTable);
    // A stored name with lower case and a space, which can only be written with quotes.
    db.run("alter table t add \"lower col\" integer");
    auto design = LoadedDesign(db.connection(), "T");
    design->dialect = 1;
    // The column is found by its stored name, without quotes. Retyping it puts the column into the
    // script.
    SetColumnField(*design, "lower col", "field_type", text("bigint"));
    try {
        // BuildScript must throw. A returned script fails the test.
        BuildScript(*design);
        FAIL() << "no error";
    } catch (const UserError& e) {
        // The exact message, which names the column as stored.
        EXPECT_STREQ(e.what(),
                     "名称 lower col 需要双引号,而 SQL 方言 1 的连接不能使用带双引号的名称!");
    }
}

}  // namespace
