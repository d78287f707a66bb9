// The statements an apply prepares stay with the dataset for its next apply on the same
// connection, and go when they cannot serve it any more. The database's own monitoring tables
// show which statements a connection holds prepared.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Rows 1 to 3 each have qty equal to their id. The check on qty refuses negative values, and one
// failing apply below depends on that.
constexpr const char* kSchema =
    "create table item (id integer not null primary key, name varchar(20), "
    "qty integer check (qty >= 0));"
    "insert into item values (1, 'one', 1);"
    "insert into item values (2, 'two', 2);"
    "insert into item values (3, 'three', 3)";

// Attaches a further connection to the same temporary database with its credentials, in dialect 3,
// like the connection the fixture provides.
void connectTo(fb::Connection& connection, const TempDatabase& db) {
    connection.setParam("Database", db.database());
    connection.setParam("User_Name", db.user());
    connection.setParam("Password", db.password());
    connection.setParam("SQLDialect", "3");
    connection.connect();
}

// The insert, update and delete statements the connection holds prepared, as
// "attachment:statement|text" in the order of their ids: an id that stays is a statement that
// was not prepared again.
std::vector<std::string> preparedChanges(fb::Connection& connection) {
    // Filtering on current_connection restricts the list to this connection's statements. The
    // monitoring query is a select, so it never appears among the insert, update and delete
    // statements it lists.
    fb::Query query(&connection,
                    "select mon$attachment_id, mon$statement_id, mon$sql_text from mon$statements "
                    "where mon$attachment_id = current_connection and "
                    "(mon$sql_text starting with 'insert' or mon$sql_text starting with 'update' "
                    "or mon$sql_text starting with 'delete') order by mon$statement_id");
    std::vector<std::string> statements;
    for (const fb::Row& row : query.open().rows)
        statements.push_back(row[0].toText() + ":" + row[1].toText() + "|" + row[2].toText());
    return statements;
}

std::vector<std::string> textsOf(const std::vector<std::string>& statements) {
    std::vector<std::string> texts;
    // Everything after the first bar is kept, so a statement text that contains a bar stays whole.
    for (const std::string& s : statements) texts.push_back(s.substr(s.find('|') + 1));
    return texts;
}

// The update that a key-only apply prepares when only NAME changed: it sets NAME and matches the
// row on ID alone.
constexpr const char* kUpdateName = R"(update "ITEM" set "NAME" = ? where "ID" = ?)";

class StatementCacheTest : public testing_support::ItemTableFixture {
protected:
    StatementCacheTest() : ItemTableFixture(kSchema, "*") {}

    void SetUp() override {
        ItemTableFixture::SetUp();
        // This runs after the fixture's SetUp has marked ID as the key, and it gives the short
        // where clause of kUpdateName.
        ds.setUpdateMode(UpdateMode::WhereKeyOnly);
    }
    void appendRow(int id, const char* name, int qty) {
        ds.append();
        ds.setValue("ID", Value::integer(id));
        ds.setValue("NAME", Value::text(name));
        ds.setValue("QTY", Value::integer(qty));
        ds.post();
    }
    std::string nameOf(int id) {
        fb::Query name(&c, "select name from item where id = :id");
        // The named parameter :id is the query's first parameter.
        name.params()[0].setValue(Value::integer(id));
        return name.open().rows.at(0)[0].toText();
    }
    void removeRow(int id) {
        // An ASSERT inside a void helper only returns from the helper, and the test goes on with
        // the remove skipped.
        ASSERT_TRUE(ds.locate("ID", Value::integer(id)));
        ds.remove();
    }
};

TEST_F(StatementCacheTest, RepeatedAppliesReuseTheirStatementsAndWriteTheRightRows) {
    const struct {
        int updateId;
        const char* name;
        int insertId;
        int deleteId;
        const char* table;
    } rounds[] = {
        {1, "uno", 4, 2, "1|uno|1|\n3|three|3|\n4|new 4|4|\n"},
        {3, "tres", 5, 4, "1|uno|1|\n3|tres|3|\n5|new 5|5|\n"},
        // The deleted key comes back as an insert of the same round.
        {5, "cinco", 1, 1, "1|new 1|1|\n3|tres|3|\n5|cinco|5|\n"},
    };
    std::vector<std::string> first;
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.insertId);
        editRow(round.updateId, "NAME", Value::text(round.name));
        removeRow(round.deleteId);
        appendRow(round.insertId, ("new " + std::to_string(round.insertId)).c_str(),
                  round.insertId);
        ds.applyUpdates(c);
        EXPECT_EQ(ds.changeCount(), 0);
        EXPECT_EQ(table(), round.table);
        const std::vector<std::string> prepared = preparedChanges(c);
        // The first round's list is the baseline, and the later rounds must show the very same
        // statement ids.
        if (first.empty()) first = prepared;
        EXPECT_EQ(prepared, first);  // the same statements, not prepared again
    }
    // Entries are ordered by statement id, so the update was prepared first, then the delete, then
    // the insert.
    EXPECT_EQ(textsOf(first), (std::vector<std::string>{
                                  kUpdateName, R"(delete from "ITEM" where "ID" = ?)",
                                  R"(insert into "ITEM" ("ID", "NAME", "QTY") values (?, ?, ?))"}));
}

// Between two applies of a name change, something happens to the dataset or its connection;
// the second apply must still write its row, through statements that are sound.
TEST_F(StatementCacheTest, StatementsGoWhenTheyCannotServeTheNextApply) {
    // other lives outside the lambdas, so the connection that the another_connection case returns
    // stays alive through the second apply. It is released at the end of each pass.
    std::unique_ptr<fb::Connection> other;
    auto otherConnection = [&]() -> fb::Connection& {
        other = std::make_unique<fb::Connection>("other");
        connectTo(*other, db);
        return *other;
    };
    const struct {
        const char* label;
        std::function<fb::Connection&()> between;  // gives the second apply's connection
        bool reused;                               // the first apply's statement serves the second
    } cases[] = {
        {"nothing", [&]() -> fb::Connection& { return c; }, true},
        {"closed_and_opened",
         [&]() -> fb::Connection& {
             // Closing and reopening the dataset drops its statements even though the connection
             // stays the same.
             ds.close();
             ds.open();
             return c;
         },
         false},
        {"read_again",
         [&]() -> fb::Connection& {
             // Reading the rows again is enough for the first apply's statement to be dropped.
             ds.refresh();
             return c;
         },
         false},
        {"disconnected_and_connected",
         [&]() -> fb::Connection& {
             c.disconnect();
             c.connect();
             return c;
         },
         false},
        {"another_connection", otherConnection, false},
        {"update_mode_changed",
         [&]() -> fb::Connection& {
             // WhereChanged builds a different where clause, so the key-only update can no longer
             // serve.
             ds.setUpdateMode(UpdateMode::WhereChanged);
             return c;
         },
         false},
        {"flags_changed",
         [&]() -> fb::Connection& {
             // Only NAME is changed, yet the case expects a new statement id: a change of flags
             // alone is enough to drop the prepared statements.
             ds.fieldFlags(ds.fieldIndex("QTY")).inUpdate = false;
             return c;
         },
         false},
    };
    // Pass k edits row 1 + k % 3 first and then the next row. The two applies of a pass therefore
    // write different rows, and each pass works on a different pair.
    int id = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        // The mode and flags that the previous case changed are restored here, so every first
        // apply prepares the same kUpdateName.
        ds.setUpdateMode(UpdateMode::WhereKeyOnly);
        ds.resetFieldFlags();
        ds.fieldFlags(ds.fieldIndex("ID")).inKey = true;
        editRow(1 + id % 3, "NAME", Value::text("first " + std::to_string(id)));
        ds.applyUpdates(c);
        const std::vector<std::string> before = preparedChanges(c);
        ASSERT_EQ(textsOf(before), std::vector<std::string>{kUpdateName});

        fb::Connection& second = test.between();
        editRow(1 + (id + 1) % 3, "NAME", Value::text("second " + std::to_string(id)));
        ds.applyUpdates(second);
        // The name is always read through c. This shows that c works again after a disconnect and
        // connect, and that a commit made through the other connection is visible.
        EXPECT_EQ(nameOf(1 + (id + 1) % 3), "second " + std::to_string(id));
        const std::vector<std::string> after = preparedChanges(second);
        EXPECT_EQ(after.size(), 1u);
        // The entries include attachment and statement ids, so equal lists mean that the same
        // statement served without being prepared again.
        EXPECT_EQ(after == before, test.reused);
        // Statements that no longer serve are freed, not left prepared beside the new ones.
        if (&second != &c) {
            EXPECT_EQ(preparedChanges(c), std::vector<std::string>{});
        }
        ds.applyUpdates(c);  // nothing pending: no statement is touched
        // Releasing the other connection before the next pass leaves only c in use when that pass
        // makes its first apply.
        other.reset();
        ++id;
    }
}

// A connection destroyed while the dataset keeps its statements; the next connection may well
// be built where the old one was.
TEST_F(StatementCacheTest, AnApplyAfterItsConnectionWasDestroyedUsesTheNewOne) {
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Each round's connection is destroyed at the end of the round, before the next one is
        // made.
        auto connection = std::make_unique<fb::Connection>("short");
        connectTo(*connection, db);
        editRow(round, "NAME", Value::text("by connection " + std::to_string(round)));
        ds.applyUpdates(*connection);
        // The list covers only the new attachment, so exactly one update there means that the
        // apply prepared its own statement on it.
        EXPECT_EQ(textsOf(preparedChanges(*connection)), std::vector<std::string>{kUpdateName});
    }
    EXPECT_EQ(table(), "1|by connection 1|1|\n2|by connection 2|2|\n3|by connection 3|3|\n");
}

// Its statements then belong to no connection: they are freed without one, or replaced by the
// next apply's.
TEST_F(StatementCacheTest, TheDataSetMayOutliveItsConnection) {
    for (const bool applyAgain : {false, true}) {
        SCOPED_TRACE(applyAgain);
        auto connection = std::make_unique<fb::Connection>("short");
        connectTo(*connection, db);
        DataSet rows;
        // This dataset is opened from a plain result set, not through a provider, and keeps its
        // default update mode. Its update therefore also compares NAME and QTY, as expected below.
        // Field 0 is ID, the first column of select *.
        rows.open(fb::Query(&c, "select * from item order by id").open());
        rows.fieldFlags(0).inKey = true;
        rows.edit();
        rows.setValue("NAME", Value::text(applyAgain ? "replaced" : "kept"));
        rows.post();
        rows.applyUpdates(*connection);
        // The connection is destroyed while rows still holds statements prepared on it. In the
        // false pass, rows itself is then destroyed at the end of the pass, with no connection at
        // all.
        connection.reset();
        if (!applyAgain) continue;
        rows.edit();
        rows.setValue("NAME", Value::text("applied again"));
        rows.post();
        rows.applyUpdates(c);
        EXPECT_EQ(textsOf(preparedChanges(c)),
                  std::vector<std::string>{R"(update "ITEM" set "NAME" = ? where "ID" = ? and )"
                                           R"("NAME" = ? and "QTY" = ?)"});
    }
    EXPECT_EQ(nameOf(1), "applied again");
}

TEST_F(StatementCacheTest, AFailedApplyLeavesTheNextOneWorking) {
    const struct {
        const char* label;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
        // A null error means the apply should fail with a database error; otherwise the dataset's
        // own error must carry exactly this message.
        const char* error;
    } cases[] = {
        {"check", [&] { editRow(2, "QTY", Value::integer(-1)); },
         [&] { editRow(2, "QTY", Value::integer(20)); }, nullptr},
        {"changed",
         [&] {
             ds.setUpdateMode(UpdateMode::WhereAll);
             // Changing qty behind the dataset's back means the WhereAll update of row 3, whose
             // where clause still expects 3, matches no row. Switching back to key-only lets the
             // same pending change write 31.
             c.executeDirect("update item set qty = 30 where id = 3");
             editRow(3, "QTY", Value::integer(31));
         },
         [&] { ds.setUpdateMode(UpdateMode::WhereKeyOnly); },
         "Record not found or changed by another user"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        editRow(1, "NAME", Value::text(std::string("before ") + test.label));
        // This first apply prepares the statements that must survive the failing apply that
        // follows.
        ds.applyUpdates(c);
        editRow(1, "NAME", Value::text(test.label));
        test.breakIt();
        const std::string before = table();
        try {
            ds.applyUpdates(c);
            ADD_FAILURE() << "the apply went through";
        } catch (const fb::Error&) {
            EXPECT_EQ(test.error, nullptr);
        } catch (const dataset::Error& e) {
            ASSERT_NE(test.error, nullptr);
            EXPECT_STREQ(e.what(), test.error);
        }
        EXPECT_EQ(table(), before);  // the apply's own transaction was rolled back
        // Both pending changes stay after the failure: the NAME edit of row 1 and the edit that
        // broke the apply.
        EXPECT_EQ(ds.changeCount(), 2);
        test.mendIt();
        ds.applyUpdates(c);
        EXPECT_EQ(ds.changeCount(), 0);
        EXPECT_EQ(nameOf(1), test.label);
    }
    // Row 1 ends with the label of the last case, row 2 with the mended qty, and row 3 with the
    // qty that the key-only apply wrote.
    EXPECT_EQ(table(), "1|changed|1|\n2|two|20|\n3|three|31|\n");
}

TEST_F(StatementCacheTest, AnApplyInsideAnOpenTransactionReusesToo) {
    editRow(1, "NAME", Value::text("a"));
    ds.applyUpdates(c);
    const std::vector<std::string> before = preparedChanges(c);
    ASSERT_EQ(textsOf(before), std::vector<std::string>{kUpdateName});
    // The apply must work inside a transaction the caller opened and leave it open. The rollback
    // then undoes row 2's new name, while the prepared statements stay.
    c.startTransaction();
    editRow(2, "NAME", Value::text("b"));
    ds.applyUpdates(c);
    EXPECT_TRUE(c.inTransaction());
    c.rollback();
    EXPECT_EQ(preparedChanges(c), before);
    EXPECT_EQ(table(), "1|a|1|\n2|two|2|\n3|three|3|\n");
}

}  // namespace
