// Integers beyond 32 bits and dates beyond years 1 to 9999, in programs running on a real
// database: such a value fails where it is made, with its statement's place, so that what a
// program prints and what it stores never differ.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/fun_rec.h"
#include "interpreter/sql_statements.h"
#include "platform/fb/query.h"
#include "run_harness.h"
#include "support/temp_database.h"

namespace {

using run_harness::Outcome;
using testing_support::TempDatabase;

struct RangeCase {
    const char* name;
    const char* program;
    const char* printed;
    const char* error;   // empty when the run succeeds
    const char* stored;  // the rows of r afterwards, "n|s|d" a line each
};

class ValueRange : public run_harness::RunTest {
protected:
    void SetUp() override {
        CurrentConnection = &conn;
    }

    // Runs the program inside a transaction that is rolled back after the rows are read.
    void check(const RangeCase& c) {
        SCOPED_TRACE(c.name);
        conn.startTransaction();
        // A failure stops the program at that statement, so any print or insert after it never
        // happens.
        const Outcome outcome = run(c.program, &conn);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.printed, c.printed);
        EXPECT_EQ(storedRows(), c.stored);
        // Rows are read before the rollback, so a row written ahead of a failure can still be
        // checked, yet r is empty again for the next case.
        conn.rollback();
    }

    std::string storedRows() {
        // The ORDER BY keeps the text the same on every read; fields are joined by "|" and a null
        // field is empty, as in "2147483647||" for a row with only n set.
        fb::Query query(&conn, "select n, s, d from r order by n, s, d");
        std::string text;
        for (const fb::Row& row : query.open().rows) {
            for (std::size_t f = 0; f < row.size(); ++f) text += (f ? "|" : "") + row[f].toText();
            text += "\n";
        }
        return text;
    }

    // Adds a name and its source text to p_object; RecursiveFactorialFailsAtThirteen stores fact
    // this way before its program calls it.
    void store(const std::string& name, const std::string& data) {
        fb::Query insert(&conn, "insert into p_object (obj_name, data, flag) values (:n, :d, '1')");
        insert.params().byName("n").setValue(fb::Value::text(name));
        insert.params().byName("d").setValue(fb::Value::text(data));
        insert.execute();
    }

    // Column n is bigint, wider than the interpreter's int, so a value beyond 32 bits can be
    // stored and read back, as the wider field case does.
    TempDatabase db{
        "create table r (n bigint, s varchar(40), d timestamp);"
        "create table p_object (obj_name varchar(100) not null primary key, "
        "data blob sub_type text, flag varchar(20))"};
    // conn binds to db's connection while the fixture is built, so it must stay declared after db,
    // because members are initialized in declaration order.
    fb::Connection& conn = db.connection();
    run_harness::FirebirdSqlInstalled m_sqlLayer;
};

TEST_F(ValueRange, IntegersStayWithin32BitsOnEveryPath) {
    // Each overflow reports the value it would have made: 65536 * 65536 = 4294967296, and both
    // -(-2147483648) and -2147483648 / -1 give 2147483648. The loop starting at 2147483645 passes
    // 2147483646 and 2147483647, then fails on its third pass. datediff from 2020-01-01 to
    // 2020-03-01 is 60 days, and 60 * 86400000 = 5184000000 ms. A numeric's message shows only its
    // integer part, 2147483648 for 2147483648.5. A row inserted before the failure, such as 65536
    // in the product case, stays in stored.
    const RangeCase cases[] = {
        {"the top prints and stores as it is",
         "declare @i int = 2147483647\nprint @i\ninsert into r (n) values (@i)",
         "2147483647\nmsg:影响行数:1\n", "", "2147483647||\n"},
        {"the bottom too",
         "declare @i int = -2147483647\nset @i = @i - 1\nprint @i\ninsert into r (n) values (@i)",
         "-2147483648\nmsg:影响行数:1\n", "", "-2147483648||\n"},
        {"a sum past the top",
         "declare @i int = 2147483647\ndeclare @j int\nset @j = @i + 1\nprint @j", "",
         "t 第3行\r\n数值超出范围:2147483648", ""},
        {"a sum past the top into a text",
         "declare @i int = 2147483647\ndeclare @v varchar(40)\nset @v = @i + 1\n"
         "insert into r (s) values (@v)",
         "", "t 第3行\r\n数值超出范围:2147483648", ""},
        {"a difference past the bottom", "declare @i int = -2147483648\nprint @i\nset @i = @i - 1",
         "-2147483648\n", "t 第3行\r\n数值超出范围:-2147483649", ""},
        {"the bottom negated", "declare @i int = -2147483648\nset @i = -@i", "",
         "t 第2行\r\n数值超出范围:2147483648", ""},
        {"the bottom divided by -1", "declare @i int = -2147483648\nset @i = @i / -1", "",
         "t 第2行\r\n数值超出范围:2147483648", ""},
        {"a product", "declare @i int = 65536\ninsert into r (n) values (@i)\nset @i = @i * @i",
         "msg:影响行数:1\n", "t 第3行\r\n数值超出范围:4294967296", "65536||\n"},
        {"a loop counting past the top",
         "declare @i int = 2147483645\nwhile @i > 0\nbegin\n  set @i = @i + 1\nend", "",
         "t 第4行\r\n数值超出范围:2147483648", ""},
        {"a float into an integer", "declare @f float = 6442450941\ndeclare @i int\nset @i = @f",
         "", "t 第3行\r\n数值超出范围:6442450941", ""},
        {"a numeric into an integer",
         "declare @n numeric(18,2) = 2147483648.5\ndeclare @i int\nset @i = @n", "",
         "t 第3行\r\n数值超出范围:2147483648", ""},
        // Failures inside an SQL statement are also shown as messages, as every SQL error is.
        {"a wider field read into an integer",
         "declare @i int\ninsert into r (n) values (6227020800)\nselect @i = n from r",
         "msg:影响行数:1\nmsg:第3行:\nmsg:数值超出范围:6227020800\n",
         "t 第3行\r\n第3行:数值超出范围:6227020800", "6227020800||\n"},
        // a whole literal no int holds is a float, as its value is
        {"a literal beyond the type printed", "print 3000000000", "3000000000\n", "", ""},
        {"a literal beyond the type in float arithmetic",
         "declare @f float\nset @f = 3000000000 * 2\nprint @f", "6000000000\n", "", ""},
        {"a literal beyond the type into an integer", "declare @i int\nset @i = 3000000000", "",
         "t 第2行\r\n数值超出范围:3000000000", ""},
        {"a default beyond the type fails at its declaration",
         "print 'a'\ndeclare @i int = 3000000000\nprint @i", "",
         "t 第2行\r\n数值超出范围:3000000000", ""},
        {"a float has no such bound",
         "declare @f float = 2147483647\nset @f = @f + 1\nprint @f\ninsert into r (n) values (@f)",
         "2147483648\nmsg:影响行数:1\n", "", "2147483648||\n"},
        {"milliseconds of two months",
         "declare @n int\nset @n = datediff(ms, '2020-01-01', '2020-03-01')", "",
         "t 第2行\r\n数值超出范围:5184000000", ""},
    };
    // All cases share the fixture's database, and check() rolls each one back, so no case sees
    // another's rows.
    for (const RangeCase& c : cases) check(c);
}

TEST_F(ValueRange, DatesStayWithinYears1To9999) {
    // 9999-12-30 plus one day is 9999-12-31. It prints with milliseconds, but the timestamp column
    // stores it as "9999-12-31 00:00:00". One day before 0001-01-02 is 0001-01-01. A date one day
    // past either end fails at the statement that makes it, so the insert after that statement
    // never runs and r stays empty.
    const RangeCase cases[] = {
        {"the last and first days",
         "declare @d datetime = '9999-12-30'\nset @d = @d + 1\nprint @d\n"
         "insert into r (d) values (@d)\nset @d = dateadd(day, -1, '0001-01-02')\nprint @d",
         "9999-12-31 00:00:00.000\nmsg:影响行数:1\n0001-01-01 00:00:00.000\n", "",
         "||9999-12-31 00:00:00\n"},
        {"a number far beyond", "declare @d datetime\nset @d = 1e300\nprint @d", "",
         "t 第2行\r\n日期超出范围!", ""},
        {"not a number",
         "declare @f float = 1e4000\ndeclare @d datetime\nset @f = @f * @f\nset @f = @f - @f\n"
         "set @d = @f",
         "", "t 第5行\r\n日期超出范围!", ""},
        {"a day past year 9999",
         "declare @d datetime = '9999-12-31'\nprint @d\nset @d = @d + 1\ninsert into r (d) values "
         "(@d)",
         "9999-12-31 00:00:00.000\n", "t 第3行\r\n日期超出范围!", ""},
        {"a day before year 1", "declare @d datetime = '0001-01-01'\nset @d = @d - 1", "",
         "t 第2行\r\n日期超出范围!", ""},
        {"dateadd past year 9999",
         "declare @d datetime\nset @d = dateadd(day, 1, '9999-12-31')\ninsert into r (d) values "
         "(@d)",
         "", "t 第2行\r\n日期超出范围!", ""},
        {"dateadd months past year 9999",
         "declare @d datetime\nset @d = dateadd(month, 1, '9999-12-31')", "",
         "t 第2行\r\n日期超出范围!", ""},
    };
    for (const RangeCase& c : cases) check(c);
}

// The product of the outermost call is the first one beyond 32 bits: fact(12) is 479001600,
// fact(13) would be 6227020800.
TEST_F(ValueRange, RecursiveFactorialFailsAtThirteen) {
    store("fact",
          "create function fact(@n int) returns int as\nbegin\n  if @n <= 1 return 1\n"
          "  return @n * fact(@n - 1)\nend");
    conn.startTransaction();
    const Outcome outcome =
        run("declare @r int\nset @r = fact(12)\nprint @r\ninsert into r (n) values (@r)\n"
            "set @r = fact(13)\nprint @r\ninsert into r (n) values (@r)",
            &conn);
    // Only the fact(12) result is printed and stored; the print and insert after the failing
    // fact(13) never run.
    EXPECT_EQ(outcome.printed, "479001600\nmsg:影响行数:1\n");
    // The error shows the program's line of the set that calls fact(13), then fact's own line of
    // its return where the product failed, then the message.
    EXPECT_EQ(outcome.error, "t 第5行\r\nfact.fact 第4行\r\n数值超出范围:6227020800");
    EXPECT_EQ(storedRows(), "479001600||\n");
    // The outermost call ends in an error, yet the depth recorded for fact is back to 0.
    EXPECT_EQ(FindFunRec(&conn, "fact")->depth, 0);
    conn.rollback();
}

}  // namespace
