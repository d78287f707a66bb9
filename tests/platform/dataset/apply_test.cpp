// Applying a dataset's change log to a real database.
#include <gtest/gtest.h>

#include "platform/dataset/data_set.h"
#include "platform/dataset/error.h"
#include "platform/dataset/provider.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "item_table_fixture.h"
#include "support/temp_database.h"

using dataset::DataSet;
using dataset::UpdateMode;
using fb::Value;
using testing_support::TempDatabase;

namespace {

// Row 2 has a null name, price and note, and qty carries a check that rejects negatives; the tests
// use row 2 both for the IS NULL case and for the failing update.
constexpr const char* kSchema =
    "create table item (id integer not null primary key, name varchar(20), code char(4), "
    "price numeric(9,2), note blob sub_type text, qty integer check (qty >= 0));"
    "create table tag (item_id integer, label varchar(10));"
    "insert into item values (1, 'one', 'a', 1.50, 'first', 1);"
    "insert into item values (2, null, 'b', null, null, 2);"
    "insert into item values (3, 'three', null, 3.00, null, 3);"
    "insert into tag values (1, 'red')";

class ApplyTest : public testing_support::ItemTableFixture {
protected:
    // By the expectations below, the fixture's table() text shows id, name, code, price and qty,
    // puts "-" for null and "|" after each field, and pads code to four characters as CHAR(4)
    // does.
    ApplyTest() : ItemTableFixture(kSchema, "id, name, code, price, qty") {}
};

TEST_F(ApplyTest, InsertsUpdatesAndDeletesInEveryMode) {
    for (UpdateMode mode : {UpdateMode::WhereAll, UpdateMode::WhereChanged,
                            UpdateMode::WhereKeyOnly}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Each mode gets a fresh database, so the changes one mode applies never meet the next
        // mode.
        TempDatabase fresh(kSchema);
        fb::Query q(&fresh.connection(), "select * from item order by id");
        dataset::Provider p("prd", &q);
        DataSet d;
        d.setProvider(&p);
        d.open();
        // Marks ID as the key that WhereKeyOnly builds its WHERE from.
        d.fieldFlags(0).inKey = true;
        d.setUpdateMode(mode);
        d.setRecNo(2);  // the row of nulls: its WHERE needs IS NULL
        d.edit();
        d.setValue("NAME", Value::text("two"));
        d.setValue("NOTE", Value::text("长的说明"));
        d.post();
        d.setRecNo(3);
        d.remove();
        d.append();
        d.setValue("ID", Value::integer(4));
        d.setValue("PRICE", Value::text("4.25"));
        d.post();
        // One apply writes the modification, the deletion and the insertion, and then empties the
        // log.
        d.applyUpdates(fresh.connection());
        EXPECT_EQ(d.changeCount(), 0);
        fb::ResultSet rows =
            fb::Query(&fresh.connection(), "select id, name, price, note from item order by id")
                .open();
        // Row 3 is gone, so rows[1] is id 2 and rows[2] is the inserted id 4. Its price was given
        // as text and is stored as 4.25, and its name is null.
        ASSERT_EQ(rows.rows.size(), 3u);
        EXPECT_EQ(rows.rows[1][1].text(), "two");
        EXPECT_EQ(rows.rows[1][3].text(), "长的说明");
        EXPECT_EQ(rows.rows[2][0].toText(), "4");
        EXPECT_EQ(rows.rows[2][2].toText(), "4.25");
        EXPECT_TRUE(rows.rows[2][1].isNull());
    }
}

TEST_F(ApplyTest, FailureRollsBackEverythingAndKeepsTheLog) {
    std::string before = table();
    editRow(1, "NAME", Value::text("uno"));
    editRow(2, "QTY", Value::integer(-1));  // breaks the check constraint
    // The failure also undoes row 1's name change, and both changes stay in the log to retry.
    EXPECT_THROW(ds.applyUpdates(c), fb::Error);
    EXPECT_EQ(table(), before);
    EXPECT_EQ(ds.changeCount(), 2);
    // Once qty is valid, the same log applies both changes.
    editRow(2, "QTY", Value::integer(5));
    ds.applyUpdates(c);
    EXPECT_EQ(table(), "1|uno|a   |1.50|1|\n2|-|b   |-|5|\n3|three|-|3.00|3|\n");
}

TEST_F(ApplyTest, RowChangedBySomeoneElseIsReportedNotOverwritten) {
    // The dataset still holds 'three' as row 3's old name, so a WHERE built from old values finds
    // no row.
    c.executeDirect("update item set name = 'other' where id = 3");
    editRow(3, "PRICE", Value::text("9.99"));
    try {
        ds.applyUpdates(c);
        FAIL() << "stale row overwritten";
    } catch (const dataset::Error& e) {
        EXPECT_STREQ(e.what(), "Record not found or changed by another user");
    }
    EXPECT_EQ(table(), "1|one|a   |1.50|1|\n2|-|b   |-|2|\n3|other|-|3.00|3|\n");
    EXPECT_EQ(ds.changeCount(), 1);
    // By key alone the same change goes through.
    ds.setUpdateMode(UpdateMode::WhereKeyOnly);
    // The SET carries only the changed price, so the name stays 'other' rather than going back to
    // 'three'.
    ds.applyUpdates(c);
    EXPECT_EQ(table(), "1|one|a   |1.50|1|\n2|-|b   |-|2|\n3|other|-|9.99|3|\n");
}

TEST_F(ApplyTest, RunsInsideAnOpenTransactionWithoutEndingIt) {
    c.startTransaction();
    editRow(1, "NAME", Value::text("tx"));
    // The apply leaves the caller's transaction open, so the rollback below undoes its change.
    ds.applyUpdates(c);
    EXPECT_TRUE(c.inTransaction());
    c.rollback();
    EXPECT_EQ(table().substr(0, 9), "1|one|a  ");
}

TEST_F(ApplyTest, KeyOnlyWithoutAKeyIsRefused) {
    // With no field marked as key, key-only mode has nothing to build a WHERE from; the apply
    // throws and keeps the change.
    ds.fieldFlags(0).inKey = false;
    ds.setUpdateMode(UpdateMode::WhereKeyOnly);
    editRow(1, "NAME", Value::text("x"));
    EXPECT_THROW(ds.applyUpdates(c), dataset::Error);
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST_F(ApplyTest, OnlyTheUpdateTablesColumnsAreWritten) {
    fb::Query joined(&c,
                     "select i.id, i.name, t.label, i.qty * 2 as twice from item i "
                     "left join tag t on t.item_id = i.id order by i.id");
    DataSet d;
    // This dataset is opened from a result set, with no provider; setUpdateTable names where
    // writes go.
    d.open(joined.open());
    d.setUpdateTable("ITEM");
    d.fieldFlags(0).inKey = true;
    d.setUpdateMode(UpdateMode::WhereKeyOnly);
    d.edit();
    d.setValue("NAME", Value::text("uno"));
    d.setValue("LABEL", Value::text("blue"));
    d.setValue("TWICE", Value::integer(100));
    d.post();
    d.applyUpdates(c);
    EXPECT_EQ(table().substr(0, 16), "1|uno|a   |1.50|");
    // LABEL belongs to tag and TWICE is computed, so their edits are not written and tag still
    // holds 'red'.
    EXPECT_EQ(fb::Query(&c, "select label from tag").open().rows[0][0].text(), "red");
}

TEST_F(ApplyTest, RowsSurviveTheConnectionAndRefreshReadsAgain) {
    c.executeDirect("insert into item (id, code) values (5, 'xy')");
    // The direct insert stays unseen until refresh reads the table again; refresh keeps the cursor
    // at position 3.
    EXPECT_EQ(ds.recordCount(), 3);
    ds.setRecNo(3);
    ds.refresh();
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.recNo(), 3);
    ds.setRecNo(4);
    EXPECT_EQ(ds.value("CODE").text(), "xy  ");  // CHAR keeps its blanks
    editRow(1, "NAME", Value::text("x"));
    // A refresh is refused while the log holds a change.
    EXPECT_THROW(ds.refresh(), dataset::Error);
    // The rows are held in memory, blob text included, so they stay readable after disconnecting.
    c.disconnect();
    EXPECT_EQ(ds.recordCount(), 4);
    ds.first();
    EXPECT_EQ(ds.value("NOTE").text(), "first");
}

TEST_F(ApplyTest, RefreshRefusesBookmarksOfTheRowsItFreed) {
    ASSERT_TRUE(ds.locate("ID", Value::integer(2)));
    DataSet::Bookmark stale = ds.bookmark();
    // Refresh replaces every row. The old bookmark is refused even though the row at its position
    // has the same ID, and the refusal leaves the cursor on row 1.
    ds.refresh();
    EXPECT_EQ(ds.value("ID").toText(), "2");  // the position stays, the row is a new one
    ds.first();
    EXPECT_FALSE(ds.gotoBookmark(stale));
    EXPECT_EQ(ds.recNo(), 1);
    ds.setRecNo(2);
    DataSet::Bookmark fresh = ds.bookmark();
    ds.first();
    EXPECT_TRUE(ds.gotoBookmark(fresh));
    EXPECT_EQ(ds.value("ID").toText(), "2");
}

}  // namespace
