// Statements with named parameters against a real embedded database.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

using fb::Query;
using fb::Value;
using testing_support::TempDatabase;

namespace {

// The table has one column for each type the tests bind and read back.
constexpr const char* kSchema =
    "create table t (id integer not null primary key, name varchar(20), code char(5), "
    "amount numeric(15,2), ratio double precision, born date, seen timestamp, at_time time, "
    "flag boolean, note blob sub_type text, small smallint, big bigint)";

// db is declared before c, so the database exists before the connection reference is taken.
// Swapping the two members would bind c to an object not yet built.
class QueryTest : public ::testing::Test {
protected:
    TempDatabase db{kSchema};
    fb::Connection& c = db.connection();
};

TEST_F(QueryTest, InsertsAndReadsBackEveryType) {
    Query insert(&c,
                 "insert into t (id, name, code, amount, ratio, born, seen, at_time, flag, note, "
                 "small, big) values (:id, :name, :code, :amount, :ratio, :born, :seen, :at, "
                 ":flag, :note, :small, :big)");
    auto& p = insert.params();
    p.byName("id").setValue(Value::integer(1));
    p.byName("name").setValue(Value::text("张三"));
    p.byName("code").setValue(Value::text("ab"));
    // The amount is given as text; the numeric(15,2) column converts it.
    p.byName("amount").setValue(Value::text("12345.67"));
    p.byName("ratio").setValue(Value::real(0.25));
    // Dates are day counts, the same scale used in the message tests.
    p.byName("born").setValue(Value::date(43958));          // 2020-05-07
    p.byName("seen").setValue(Value::dateTime(43958.5));    // 12:00
    // A time is a fraction of a day: 0.75 reads back below as 18:00:00.
    p.byName("at").setValue(Value::time(0.75));
    p.byName("flag").setValue(Value::boolean(true));
    // 100,000 bytes is more than a text parameter can hold, yet the blob column must take all of
    // it; the size check below confirms this.
    p.byName("note").setValue(Value::text(std::string(100000, 'x')));
    p.byName("small").setValue(Value::integer(-7));
    // This value only fits in the bigint column because it is beyond 32-bit range.
    p.byName("big").setValue(Value::integer(9000000000000000000LL));
    EXPECT_EQ(insert.execute(), 1u);

    fb::ResultSet rs = Query(&c, "select * from t").open();
    ASSERT_EQ(rs.rows.size(), 1u);
    const fb::Row& r = rs.rows[0];
    // fieldIndex is given "NAME" here and lower-case names elsewhere; both must find their
    // columns.
    EXPECT_EQ(r[rs.fieldIndex("NAME")].text(), "张三");
    // char(5) pads "ab" with three spaces on the way back.
    EXPECT_EQ(r[rs.fieldIndex("code")].text(), "ab   ");
    EXPECT_EQ(r[rs.fieldIndex("amount")].toText(), "12345.67");
    EXPECT_EQ(r[rs.fieldIndex("ratio")].real(), 0.25);
    EXPECT_EQ(r[rs.fieldIndex("born")].toText(), "2020-05-07");
    EXPECT_EQ(r[rs.fieldIndex("seen")].toText(), "2020-05-07 12:00:00");
    EXPECT_EQ(r[rs.fieldIndex("at_time")].toText(), "18:00:00");
    EXPECT_EQ(r[rs.fieldIndex("flag")].toText(), "True");
    EXPECT_EQ(r[rs.fieldIndex("note")].text().size(), 100000u);
    EXPECT_EQ(r[rs.fieldIndex("small")].toText(), "-7");
    EXPECT_EQ(r[rs.fieldIndex("big")].toText(), "9000000000000000000");
}

}  // namespace

namespace {

// The ResultSet describes its columns even when there are no rows to fetch.
TEST_F(QueryTest, DescribesFields) {
    fb::ResultSet rs =
        Query(&c, "select id, name, code, amount, ratio, seen, note, id + 1 as next_id from t")
            .open();
    struct Expected {
        const char* name;
        fb::DataType type;
        int size, precision, scale;
        bool nullable;
        const char* relation;
        const char* field;
    };
    // The description follows the engine, not the declaration: numeric(15,2) reports size 8,
    // precision 18 and scale -2. The expression id + 1 has no relation, takes the field name
    // "ADD", is a non-nullable Bigint, and is labelled by its alias.
    const Expected expected[] = {
        {"ID", fb::DataType::Integer, 4, 9, 0, false, "T", "ID"},
        {"NAME", fb::DataType::String, 20, 20, 0, true, "T", "NAME"},
        {"CODE", fb::DataType::FixedChar, 5, 5, 0, true, "T", "CODE"},
        {"AMOUNT", fb::DataType::Numeric, 8, 18, -2, true, "T", "AMOUNT"},
        {"RATIO", fb::DataType::Double, 8, 15, 0, true, "T", "RATIO"},
        {"SEEN", fb::DataType::DateTime, 8, 8, 0, true, "T", "SEEN"},
        {"NOTE", fb::DataType::Memo, 8, 8, 0, true, "T", "NOTE"},
        {"NEXT_ID", fb::DataType::Bigint, 8, 18, 0, false, "", "ADD"},
    };
    ASSERT_EQ(rs.fields.size(), std::size(expected));
    for (std::size_t i = 0; i < rs.fields.size(); ++i) {
        const fb::FieldDef& f = rs.fields[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(f.name, e.name);
        EXPECT_EQ(f.type, e.type);
        EXPECT_EQ(f.size, e.size);
        EXPECT_EQ(f.precision, e.precision);
        EXPECT_EQ(f.scale, e.scale);
        EXPECT_EQ(f.nullable, e.nullable);
        EXPECT_EQ(f.relation, e.relation);
        EXPECT_EQ(f.field, e.field);
    }
    // Table t is empty here, so only the field descriptions are checked.
    EXPECT_TRUE(rs.rows.empty());
}

TEST_F(QueryTest, RepeatedNamesShareOneParameter) {
    db.run("insert into t (id, name) values (1, 'a'); insert into t (id, name) values (2, 'b')");
    // :v appears twice but is one parameter, so binding it once to 1 matches id 1 and id 2.
    Query q(&c, "select id from t where id = :v or id = :v + 1 order by id");
    ASSERT_EQ(q.params().count(), 1);
    // The name is looked up as "V", in a different case from the SQL text.
    q.params().byName("V").setValue(Value::integer(1));
    fb::ResultSet rs = q.open();
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[1][0].toText(), "2");
}

TEST_F(QueryTest, NullAndUnassignedBindAsNull) {
    Query insert(&c, "insert into t (id, name, amount) values (:id, :name, :amount)");
    insert.params().byName("id").setValue(Value::integer(1));
    // name is set to null explicitly. :amount is never assigned, and both must read back as null.
    insert.params().byName("name").setNull();
    insert.execute();
    fb::ResultSet rs = Query(&c, "select name, amount from t").open();
    EXPECT_TRUE(rs.rows[0][0].isNull());
    EXPECT_TRUE(rs.rows[0][1].isNull());
}

TEST_F(QueryTest, TextsConvertToTheColumnType) {
    Query insert(&c, "insert into t (id, amount, born, seen) values (:id, :a, :b, :s)");
    // Even the integer key is given as text, and the column converts it.
    insert.params().byName("id").setValue(Value::text("5"));
    insert.params().byName("a").setValue(Value::text("-0.05"));
    insert.params().byName("b").setValue(Value::text("2020-05-07"));
    // The milliseconds (.250) survive both the conversion and the read back.
    insert.params().byName("s").setValue(Value::text("2020-05-07 13:45:10.250"));
    insert.execute();
    fb::Row r = Query(&c, "select id, amount, born, seen from t").open().rows.at(0);
    EXPECT_EQ(r[0].toText(), "5");
    EXPECT_EQ(r[1].toText(), "-0.05");
    EXPECT_EQ(r[2].toText(), "2020-05-07");
    EXPECT_EQ(r[3].toText(), "2020-05-07 13:45:10.250");
}

TEST_F(QueryTest, ReportsRowsAffectedAndFetched) {
    db.run("insert into t (id) values (1); insert into t (id) values (2); "
           "insert into t (id) values (3)");
    // execute reports the rows changed by the update (ids 2 and 3), the rows fetched by the
    // select, and the rows deleted.
    EXPECT_EQ(Query(&c, "update t set name = 'x' where id > 1").execute(), 2u);
    EXPECT_EQ(Query(&c, "select * from t").execute(), 3u);
    EXPECT_EQ(Query(&c, "delete from t").execute(), 3u);
    // t is empty after the delete, so the direct update reports 0.
    EXPECT_EQ(c.executeDirect("update t set name = 'y'"), 0u);
}

// An insert of values stores one row wherever it goes, a view whose trigger stores two
// elsewhere included; inserts that read rows store as many as they read.
void expectInsertsReportTheRowsTheyStore(TempDatabase& db) {
    fb::Connection& c = db.connection();
    // The view's condition id < 0 selects nothing, while its trigger stores each new id into side
    // twice.
    db.run("create table side (id integer); "
           "create view through (id) as select id from side where id < 0");
    c.executeDirect("create trigger through_insert for through before insert as begin "
                    "insert into side values (new.id); insert into side values (new.id); end");
    // Tracing side through the cases: the view insert leaves {7, 7}; default values adds a null;
    // the select copies t's ids 1 and 2, reporting 2; matching on 7 updates both rows, reporting
    // 2; 8 is new, so 1 row is inserted.
    const struct {
        const char* sql;
        std::uint64_t rows;
    } cases[] = {
        {"insert into t (id) values (1)", 1},
        {"insert into t (id, name) values (2, (select count(*) from side))", 1},
        {"insert into through values (7)", 1},
        {"insert into side default values", 1},
        {"insert into side select id from t", 2},
        {"update or insert into side (id) values (7) matching (id)", 2},
        {"update or insert into side (id) values (8) matching (id)", 1},
        {"insert into t (id) values (3) returning id", 1},
    };
    for (const auto& row : cases) EXPECT_EQ(Query(&c, row.sql).execute(), row.rows) << row.sql;
    Query again(&c, "insert into side values (:id)");
    for (int i = 0; i < 2; ++i) {
        // Indexed access picks the one parameter, so the same statement runs twice with new
        // values.
        again.params()[0].setValue(Value::integer(i));
        EXPECT_EQ(again.execute(), 1u);
    }
    // A duplicate key raises fb::Error rather than reporting 0 rows.
    EXPECT_THROW(Query(&c, "insert into t (id) values (1)").execute(), fb::Error);
    // side ends with 8 rows: 2 from the trigger, 1 default, 2 copied, 1 from the upsert, and 2
    // from the loop.
    EXPECT_EQ(Query(&c, "select * from side").execute(), 8u);
}

TEST_F(QueryTest, InsertsReportTheRowsTheyStore) { expectInsertsReportTheRowsTheyStore(db); }

// Through a server, what tells an insert of values apart is a request of its own.
TEST(QueryThroughServer, InsertsReportTheRowsTheyStore) {
    // Without a configured server the test is skipped instead of failing.
    if (!testing_support::serverAvailable()) GTEST_SKIP() << "no test server configured";
    TempDatabase remote(kSchema, TempDatabase::Location::Server);
    expectInsertsReportTheRowsTheyStore(remote);
}

TEST_F(QueryTest, ErrorsCarryTheEngineTextAndCodes) {
    db.run("insert into t (id) values (1)");
    try {
        c.executeDirect("insert into t (id) values (1)");
        FAIL() << "duplicate key accepted";
    } catch (const fb::Error& e) {
        // The engine's own message text is kept in what(), next to its numeric codes.
        EXPECT_NE(std::string(e.what()).find("violation of PRIMARY or UNIQUE KEY"),
                  std::string::npos);
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_EQ(e.sqlState(), "23000");
        EXPECT_EQ(e.gdsCode(), 335544665);  // unique key violation
    }
    EXPECT_THROW(Query(&c, "select nothing from nowhere").open(), fb::Error);
    // A transaction statement is refused when run through Query.
    EXPECT_THROW(Query(&c, "commit").execute(), fb::Error);
}

TEST_F(QueryTest, ProcedureBodiesKeepTheirColons) {
    // executeDirect receives a body containing ":n". The procedure then runs and returns the
    // count, so the colon reached the engine unchanged.
    c.executeDirect(
        "create procedure cnt returns (n integer) as begin select count(*) from t into :n; "
        "suspend; end");
    // execute procedure returns its output as one row through open.
    fb::ResultSet rs = Query(&c, "execute procedure cnt").open();
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toText(), "0");
}

TEST_F(QueryTest, PreparesAgainAfterReconnect) {
    Query q(&c, "select count(*) from t");
    EXPECT_EQ(q.open().rows[0][0].toText(), "0");
    EXPECT_TRUE(q.prepared());
    // Disconnecting drops the prepared state. Opening while disconnected throws, and after connect
    // the same Query prepares again by itself.
    c.disconnect();
    EXPECT_FALSE(q.prepared());
    EXPECT_THROW(q.open(), fb::Error);
    c.connect();
    EXPECT_EQ(q.open().rows[0][0].toText(), "0");
}

TEST_F(QueryTest, PrepareChecksTheStatementWithoutRunningIt) {
    const struct {
        const char* label;
        const char* sql;
        bool inTransaction;
        const char* error;  // part of the error text; empty when the statement prepares
    } cases[] = {
        {"insert_on_its_own", "insert into t (id) values (1)", false, ""},
        {"insert_in_the_open_transaction", "insert into t (id) values (1)", true, ""},
        {"unknown_table", "select x from nowhere", false, "Table unknown\n-NOWHERE"},
        {"unknown_table_in_the_open_transaction", "select x from nowhere", true,
         "Table unknown\n-NOWHERE"},
        {"transaction_statement", "commit", false, "Transaction statements are not allowed"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        // Half the cases run inside a transaction the test opened itself, to check that prepare
        // leaves it open.
        if (row.inTransaction) c.startTransaction();
        Query q(&c, row.sql);
        std::string error;
        try {
            q.prepare();
        } catch (const fb::Error& e) {
            error = e.what();
        }
        // A non-empty error field means prepare must fail with that text fragment; an empty one
        // means it must succeed.
        if (*row.error)
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
        EXPECT_EQ(q.prepared(), !*row.error);
        // prepare's own transaction must not stay open, and one opened by the caller must not be
        // ended by it.
        EXPECT_EQ(c.inTransaction(), row.inTransaction);  // its own one is gone
        // Rolling back ends the test's transaction before the next case starts.
        if (row.inTransaction) c.rollback();
        // The count stays 0 in every case, so prepare never ran the insert.
        EXPECT_EQ(Query(&c, "select count(*) from t").open().rows[0][0].toText(), "0");
    }
}

// A statement prepared before a column is added still has the old columns: the run used it.
TEST_F(QueryTest, RunsUseTheStatementPreparedBefore) {
    Query select(&c, "select id, name from t");
    Query insert(&c, "insert into t (id) values (:id)");
    select.prepare();
    insert.prepare();
    // The column is added after both statements have been prepared.
    c.executeDirect("alter table t add extra integer");
    insert.params().byName("id").setValue(Value::integer(5));
    EXPECT_EQ(insert.execute(), 1u);
    EXPECT_TRUE(insert.prepared());
    const fb::ResultSet rows = select.open();
    // The select still returns two columns, while a new select * sees 13: the twelve from kSchema
    // plus extra.
    EXPECT_EQ(rows.fields.size(), 2u);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0].toText(), "5");
    EXPECT_EQ(Query(&c, "select * from t").open().fields.size(), 13u);
}

TEST_F(QueryTest, ChangingTheTextKeepsValuesOfSameNamedParameters) {
    Query q(&c, "select :a from rdb$database");
    q.params().byName("a").setValue(Value::text("kept"));
    // setSql reparses the text. :a keeps its value and moves to index 1, and the new :b at index 0
    // starts unassigned.
    q.setSql("select :b, :a from rdb$database");
    ASSERT_EQ(q.params().count(), 2);
    EXPECT_FALSE(q.params()[0].assigned);
    EXPECT_EQ(q.params()[1].value.text(), "kept");
}

}  // namespace

// Firebird 3 leaves the place of this error unset for a text that ends inside a string, a
// quoted identifier or a block comment; the place shown is where that opening stands, in the
// parser's own units (lines at LF, columns in bytes).
TEST_F(QueryTest, AnUnclosedOpeningReportsItsOwnPlace) {
    const struct {
        const char* sql;
        const char* place;
    } cases[] = {
        {"insert into \"t values(1);", "line 1, column 13"},
        {"select 1,\n  'abc from x", "line 2, column 3"},
        {"select 1 from rdb$database /* x", "line 1, column 28"},
        {"select '中', 'it''s', \"a\"\"b\" x, q'{it's}' y, -- it's\n 'z", "line 2, column 2"},
        {"select 1 from", "line 1, column 10"},  // a place the engine sets itself stays
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sql);
        for (int run = 0; run < 2; ++run) {  // the unset place differed between runs
            std::string error;
            try {
                Query(&c, row.sql).prepare();
            } catch (const fb::Error& e) {
                error = e.what();
            }
            // The whole message is compared, so both the wording and the place must be exact.
            EXPECT_EQ(error, std::string("Dynamic SQL Error\n-SQL error code = -104\n"
                                         "-Unexpected end of command - ") + row.place);
        }
    }
}

namespace {

// A double bound to a number column arrives as the same number written in SQL, rounded by the
// engine; one no 64-bit integer of an integer column's scale holds, a NaN or an infinity is
// refused as the engine refuses such a literal, never stored as the smallest integer or kept.
TEST(QueryDoubles, IntoNumberColumnsArriveOrAreRefused) {
    TempDatabase db(
        "create table n (id integer, big bigint, n18 numeric(18,0), n184 numeric(18,4),"
        " i integer, si smallint, dbl double precision, f float)");
    // This is the exact text the engine gives for a numeric literal out of range; every refused
    // case must produce it.
    const std::string range =
        "Dynamic SQL Error\n-SQL error code = -303\n"
        "-arithmetic exception, numeric overflow, or string truncation\n"
        "-numeric value is out of range";
    // Limits and rounding cases: bigint spans -2^63 to 2^63 - 1, so 2^63 is refused. numeric(18,4)
    // tops out at 922337203685477.5807, so 922337203685478 is refused. 2^31 overflows integer, and
    // 1e39 is beyond float. 1.5 and -2.5 round away from zero. The double literal 9007199254740993
    // already is 9007199254740992.
    const struct {
        const char* column;
        double value;
        const char* stored;  // "" when refused with `range`
    } cases[] = {
        {"BIG", -9223372036854775808.0, "-9223372036854775808"},
        {"BIG", 9223372036854774784.0, "9223372036854774784"},  // the last double under 2^63
        {"BIG", 9223372036854775808.0, ""},
        {"BIG", -9223372036854777856.0, ""},
        {"BIG", 9007199254740992.0, "9007199254740992"},
        {"BIG", 1.5, "2"},
        {"BIG", -2.5, "-3"},
        {"BIG", std::nan(""), ""},
        {"BIG", HUGE_VAL, ""},
        {"N18", -HUGE_VAL, ""},
        {"N18", 1e19, ""},
        {"N184", 0.1 + 0.2, "0.3000"},
        {"N184", 922337203685477.0, "922337203685477.0000"},
        {"N184", 922337203685478.0, ""},
        {"N184", std::nan(""), ""},
        {"I", 2147483647.0, "2147483647"},
        {"I", 2147483648.0, ""},
        {"I", std::nan(""), ""},
        {"SI", std::nan(""), ""},
        {"SI", -32768.0, "-32768"},
        {"DBL", 0.1 + 0.2, "0.30000000000000004"},
        {"DBL", 9007199254740993.0, "9007199254740992"},
        {"DBL", std::nan(""), ""},
        {"DBL", HUGE_VAL, ""},
        {"DBL", -HUGE_VAL, ""},
        {"F", std::nan(""), ""},
        {"F", HUGE_VAL, ""},
        {"F", 1e39, ""},
    };
    int id = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.column) + " " + std::to_string(k.value));
        // Each case gets its own id, so the read back selects only the row that case inserted.
        const std::string key = std::to_string(++id);
        Query insert(&db.connection(),
                     std::string("insert into n (id, ") + k.column + ") values (" + key + ", :v)");
        insert.params().byName("v").setValue(Value::real(k.value));
        // A refused case must throw the range error. If the insert succeeds instead, the failure
        // message shows the stored value.
        if (!*k.stored) {
            try {
                insert.execute();
                ADD_FAILURE() << "stored "
                              << Query(&db.connection(), std::string("select ") + k.column +
                                                             " from n where id = " + key)
                                     .open()
                                     .rows.at(0)[0]
                                     .exactText();
            } catch (const fb::Error& e) {
                EXPECT_EQ(std::string(e.what()), range);
            }
            continue;
        }
        // A stored case is read back with exactText and compared with the expected digits.
        insert.execute();
        EXPECT_EQ(
            Query(&db.connection(), std::string("select ") + k.column + " from n where id = " + key)
                .open()
                .rows.at(0)[0]
                .exactText(),
            k.stored);
    }
}

}  // namespace
