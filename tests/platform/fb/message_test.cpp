// One prepared statement run again and again with values that change kind, length and null
// state, locally and through the server, against the same literals inserted through SQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

using fb::Query;
using fb::Value;
using testing_support::TempDatabase;

namespace {

// Table m receives the bound parameters and table r receives the same values written as SQL
// literals, so the two are compared row by row. Table s has a varchar(5) column for the length
// checks.
constexpr const char* kSchema =
    "create table m (id integer not null primary key, txt varchar(8000), amount numeric(15,2), "
    "born date, note blob sub_type text);"
    "create table r (id integer not null primary key, txt varchar(8000), amount numeric(15,2), "
    "born date, note blob sub_type text);"
    "create table s (id integer not null primary key, name varchar(5))";

// A Turn holds one row. A default-constructed {} Value binds as null, which is why those turns
// pair with null literals.
struct Turn {
    const char* label;
    Value txt, amount, born, note;
    std::string literals;  // the same four values as SQL literals
};

// Concatenates piece the given number of times; a count of zero or less returns an empty string.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Wraps the text in single quotes as it is. The texts passed here contain no quote character.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Nulls between values, texts growing past every width the message reserves and shrinking
// back, and one parameter taking an integer, a double and a text in turn.
std::vector<Turn> turns() {
    // wider is one byte longer than wide, so the text slot must grow between two consecutive
    // turns. note (10,000 bytes) goes to the blob column.
    const std::string wide(4096, 'x'), wider(4097, 'y'), note(10000, 'b');
    const std::string multiByte = repeated("张", 3000);  // 9,000 bytes
    // Value::integer(v, s) carries a scale: 12345 with -2 matches the literal 123.45, and -5 with
    // -1 matches -0.5. Value::date counts days, so 43958 pairs with 2020-05-07 and 1 pairs with
    // 1899-12-31; the .5 fraction of dateTime is noon.
    return {
        {"null before any value", {}, {}, {}, {}, "null, null, null, null"},
        {"values", Value::text("abc"), Value::integer(12345, -2), Value::date(43958),
         Value::text("n"), "'abc', 123.45, date '2020-05-07', 'n'"},
        {"null after values", {}, {}, {}, {}, "null, null, null, null"},
        {"texts everywhere", Value::text(wide), Value::text("67.5"), Value::text("2021-01-02"),
         Value::text(""), quoted(wide) + ", '67.5', '2021-01-02', ''"},
        {"text longer than before, other scale", Value::text(wider), Value::integer(7), {},
         Value::text(note), quoted(wider) + ", 7, null, " + quoted(note)},
        {"multi-byte text longer still, double, time stamp", Value::text(multiByte),
         Value::real(0.25), Value::dateTime(43958.5), {},
         quoted(multiByte) + ", 0.25e0, timestamp '2020-05-07 12:00:00', null"},
        {"empty text after long ones", Value::text(""), Value::integer(-5, -1), Value::date(1),
         Value::text("short"), "'', -0.5, date '1899-12-31', 'short'"},
        {"integer to the text column", Value::integer(42), {}, {}, {}, "42, null, null, null"},
        {"double to the text column", Value::real(0.5), Value::text("1"), {}, {},
         "0.5e0, '1', null, null"},
        {"text again", Value::text("back"), {}, Value::date(43958), Value::text("end"),
         "'back', null, date '2020-05-07', 'end'"},
    };
}

// The fixture is parameterised by where the database lives. Each test gets a fresh database built
// from kSchema.
class InputMessageTest : public ::testing::TestWithParam<TempDatabase::Location> {
protected:
    void SetUp() override {
        // The skip comes before the database is created, so a skipped server test never tries to
        // reach a server.
        if (GetParam() == TempDatabase::Location::Server && !testing_support::serverAvailable())
            GTEST_SKIP() << "no test server configured";
        db = std::make_unique<TempDatabase>(kSchema, GetParam());
    }
    std::unique_ptr<TempDatabase> db;
};

TEST_P(InputMessageTest, ValuesTakingTurnsArriveAsTheirLiterals) {
    fb::Connection& c = db->connection();
    // The insert is prepared once and run again for every turn. Its input message must therefore
    // adapt each time a value changes kind, length or null state.
    Query insert(&c, "insert into m values (:id, :txt, :amount, :born, :note)");
    const std::vector<Turn> cases = turns();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        fb::Params& p = insert.params();
        // Using id = i in both tables makes "order by id" line up each bound row in m with its
        // literal twin in r.
        p.byName("id").setValue(Value::integer(static_cast<std::int64_t>(i)));
        p.byName("txt").setValue(cases[i].txt);
        p.byName("amount").setValue(cases[i].amount);
        p.byName("born").setValue(cases[i].born);
        p.byName("note").setValue(cases[i].note);
        ASSERT_EQ(insert.execute(), 1u);
        // The same turn goes into r as plain SQL text, which gives the reference result.
        c.executeDirect("insert into r values (" + std::to_string(i) + ", " +
                        cases[i].literals + ")");
    }
    const char* const columns = "select txt, amount, born, note from ";
    fb::ResultSet got = Query(&c, std::string(columns) + "m order by id").open();
    fb::ResultSet want = Query(&c, std::string(columns) + "r order by id").open();
    ASSERT_EQ(got.rows.size(), cases.size());
    ASSERT_EQ(want.rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        for (std::size_t f = 0; f < got.rows[i].size(); ++f) {
            SCOPED_TRACE(got.fields[f].name);
            // Comparing null state and text form per column catches a value that was typed
            // wrongly, cut short or turned into null.
            EXPECT_EQ(got.rows[i][f].isNull(), want.rows[i][f].isNull());
            EXPECT_EQ(got.rows[i][f].toText(), want.rows[i][f].toText());
        }
    }
    // Row 4 must hold all 4,097 bytes rather than being cut to the slot size used by an earlier
    // turn.
    EXPECT_EQ(got.rows[4][0].text(), std::string(4097, 'y'));
    // Row 6 binds an empty text right after long ones. It must arrive as an empty string, not as
    // null and not as leftover bytes.
    EXPECT_EQ(got.rows[6][0].text(), "");
    EXPECT_FALSE(got.rows[6][0].isNull());
}

// The message reserves more bytes than a text takes: the column's own length still decides.
TEST_P(InputMessageTest, AWiderSlotStillRefusesTextsLongerThanTheColumn) {
    fb::Connection& c = db->connection();
    Query insert(&c, "insert into s values (:id, :name)");
    // The lambda rebinds both parameters and runs the same prepared insert, so every call goes
    // through the one message.
    auto run = [&](int id, const char* name) {
        insert.params().byName("id").setValue(Value::integer(id));
        insert.params().byName("name").setValue(Value::text(name));
        return insert.execute();
    };
    EXPECT_EQ(run(1, "abc"), 1u);
    try {
        // Six characters into varchar(5) must raise fb::Error. If execute returns normally, FAIL
        // ends the test.
        run(2, "张三李四王五");
        FAIL() << "six characters went into varchar(5)";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.sqlState(), "22001");  // string data, right truncation
    }
    // Five multi-byte characters are accepted, so the limit applies to characters and not to the
    // bytes of the message.
    EXPECT_EQ(run(3, "张三李四王"), 1u);
    fb::ResultSet rs = Query(&c, "select id, name from s order by id").open();
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[0][1].text(), "abc");
    // Id 2 was refused, so the second stored row is id 3.
    EXPECT_EQ(rs.rows[1][0].toText(), "3");
    EXPECT_EQ(rs.rows[1][1].text(), "张三李四王");
}

// A message's two-byte length holds no more than 65,533 bytes: a longer text would arrive cut to
// its length modulo 65,536, and the engine would not notice.
TEST_P(InputMessageTest, ATextTooLongForAnyParameterIsRefusedNotCut) {
    fb::Connection& c = db->connection();
    Query insert(&c, "insert into m (id, txt) values (:id, :txt)");
    // The text is moved into the Value, so a 70,000-byte string is not copied again at bind time.
    auto run = [&](int id, std::string text) {
        insert.params().byName("id").setValue(Value::integer(id));
        insert.params().byName("txt").setValue(Value::text(std::move(text)));
        return insert.execute();
    };
    EXPECT_EQ(run(1, "a"), 1u);
    // 65,534 is one byte over the limit. 70,000 modulo 65,536 is 4,464, so without the check it
    // would arrive silently as 4,464 bytes.
    for (std::size_t size : {std::size_t{65534}, std::size_t{70000}}) {
        SCOPED_TRACE(size);
        try {
            run(2, std::string(size, 'x'));
            // ADD_FAILURE records the failure and lets the loop go on to the next size, where FAIL
            // would have stopped it.
            ADD_FAILURE() << "accepted";
        } catch (const fb::Error& e) {
            EXPECT_EQ(e.sqlState(), "22001");
        }
    }
    // After two refusals the same statement still runs, and the row count below shows that neither
    // refused text was stored.
    EXPECT_EQ(run(3, "ok"), 1u);
    fb::ResultSet rs = Query(&c, "select id, txt from m order by id").open();
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[1][0].toText(), "3");
    EXPECT_EQ(rs.rows[1][1].text(), "ok");
}

// Both locations run every test in the suite. The lambda gives the instances readable names
// instead of numbers.
INSTANTIATE_TEST_SUITE_P(Locations, InputMessageTest,
                         ::testing::Values(TempDatabase::Location::Embedded,
                                           TempDatabase::Location::Server),
                         [](const auto& info) {
                             return info.param == TempDatabase::Location::Embedded ? "Embedded"
                                                                                   : "Server";
                         });

}  // namespace

