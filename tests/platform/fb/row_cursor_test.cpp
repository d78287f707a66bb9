// RowCursor: a select read row by row in a transaction of its own.
#include "platform/fb/row_cursor.h"

#include <gtest/gtest.h>

#include "platform/fb/connection.h"
#include "platform/fb/error.h"
#include "support/temp_database.h"

namespace {

using testing_support::TempDatabase;

TEST(RowCursor, ReadsRowsOneAtATimeWithTheirFields) {
    TempDatabase db("create table t (id integer, note blob sub_type text, name varchar(10))");
    db.run("insert into t values (1, 'first note', 'a'); insert into t values (2, null, 'b')");
    // The cursor's fields are described before any row is fetched, and the text blob column is
    // reported as Memo.
    fb::RowCursor cursor(db.connection(), "select id, note, name from t order by id");
    ASSERT_EQ(cursor.fields().size(), 3u);
    EXPECT_EQ(cursor.fields()[1].type, fb::DataType::Memo);
    fb::Row row;
    ASSERT_TRUE(cursor.next(row));
    EXPECT_EQ(row[0].toText(), "1");
    EXPECT_EQ(row[1].toText(), "first note");
    // Writes of the connection go on beside the open cursor.
    db.connection().executeDirect("insert into t values (3, null, 'c')");
    ASSERT_TRUE(cursor.next(row));
    EXPECT_TRUE(row[1].isNull());
    EXPECT_EQ(row[2].toText(), "b");
    // The cursor stays open until next has returned false after the last row. From then on open is
    // false and next keeps returning false.
    EXPECT_TRUE(cursor.open());
    while (cursor.next(row)) {
    }
    EXPECT_FALSE(cursor.open());
    EXPECT_FALSE(cursor.next(row));
}

TEST(RowCursor, ReportsABadStatementAndSurvivesADisconnect) {
    TempDatabase db("create table t (id integer)");
    // A statement that cannot be prepared throws from the constructor, so no cursor object exists.
    EXPECT_THROW(fb::RowCursor(db.connection(), "select nothing from nowhere"), fb::Error);
    db.run("insert into t values (1)");
    fb::RowCursor cursor(db.connection(), "select id from t");
    // After the connection is dropped the cursor reports itself closed and next returns false;
    // neither throws.
    db.connection().disconnect();
    fb::Row row;
    EXPECT_FALSE(cursor.open());
    EXPECT_FALSE(cursor.next(row));
}

TEST(RowCursor, QuotedNamesInDialectThree) {
    TempDatabase db("create table \"lower\" (\"Id\" integer)");
    db.run("insert into \"lower\" values (7)");
    // The connection is set up from the database's credentials instead of db.connection(), so it
    // connects with its own default dialect.
    fb::Connection connection;
    connection.setParam("Database", db.database());
    connection.setParam("User_Name", db.user());
    connection.setParam("Password", db.password());
    connection.connect();  // dialect 2, as the workbench connects
    // The third argument asks for dialect 3, in which double-quoted names keep their case, even
    // though the connection itself does not use it.
    fb::RowCursor cursor(connection, "select \"Id\" from \"lower\"", 3);
    fb::Row row;
    ASSERT_TRUE(cursor.next(row));
    EXPECT_EQ(row[0].toText(), "7");
}

}  // namespace
