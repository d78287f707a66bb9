// Float texts and name lookups are the same whatever locale the user runs the program under.
#include <gtest/gtest.h>

#include <limits>

#include "platform/fb/connection.h"
#include "platform/fb/field_def.h"
#include "platform/fb/query.h"
#include "platform/fb/result_set.h"
#include "platform/fb/value.h"
#include "support/scoped_locale.h"
#include "support/temp_database.h"

using fb::Value;
using testing_support::kTestLocales;
using testing_support::ScopedLocale;
using testing_support::TempDatabase;

namespace {

// Both infinity cases use this constant, one with each sign.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(Locale, FloatTextsKeepThePoint) {
    // With 15 significant digits, 0.30000000000000004 prints as 0.3. 123456789012345 has exponent
    // 14, so it stays in fixed form, while 1e15 has exponent 15 and switches to exponent form. The
    // smallest subnormal 5e-324 prints its stored value, 4.94065645841247e-324, and -0.0 keeps its
    // sign.
    struct Case {
        double value;
        const char* text;
    };
    // What "%.15g" writes in the "C" locale.
    const Case cases[] = {
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {0.30000000000000004, "0.3"},
        {100, "100"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1e+15"},
        {123456789012345678.0, "1.23456789012346e+17"},
        {0.0001, "0.0001"},
        {1e-5, "1e-05"},
        {-1.5e-300, "-1.5e-300"},
        {5e-324, "4.94065645841247e-324"},
        {0, "0"},
        {-0.0, "-0"},
        {kInfinity, "inf"},
        {-kInfinity, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    // Every locale in kTestLocales becomes current in turn, and every case must produce the same
    // bytes under each one.
    for (const char* locale : kTestLocales) {
        ScopedLocale guard(locale);
        // The ASSERT stops the whole test if a listed locale cannot be set, so the test cannot
        // pass without actually running under that locale.
        ASSERT_TRUE(guard.active()) << locale << " is not installed";
        for (const Case& c : cases) {
            // The trace names both the locale and the expected text, so a failure shows which
            // combination broke.
            SCOPED_TRACE(std::string(locale) + " " + c.text);
            EXPECT_EQ(Value::real(c.value).toText(), c.text);
        }
    }
}

// Four separate lookups must agree on matching names when only ASCII case differs: sameNameNoCase,
// Params::indexOf, ResultSet::fieldIndex and Connection::param.
TEST(Locale, NamesMatchWithoutAsciiCase) {
    struct Case {
        const char* stored;
        const char* asked;
        bool same;
    };
    // "IDS" and "IO" show that a difference in length or in a letter still fails the match; case
    // folding must not hide it.
    const Case cases[] = {
        {"ID", "id", true},
        {"item_id", "ITEM_ID", true},
        {"SQLDialect", "sqldialect", true},
        {"Ratio", "rATIO", true},
        {"ID", "IDS", false},
        {"ID", "IO", false},
        // Only A-Z fold: the Turkish dotted capital and dotless small i are other letters.
        {"id", "İD", false},
        {"ID", "ıd", false},
    };
    for (const char* locale : kTestLocales) {
        ScopedLocale guard(locale);
        ASSERT_TRUE(guard.active()) << locale << " is not installed";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.stored + " / " + c.asked);
            EXPECT_EQ(fb::sameNameNoCase(c.stored, c.asked), c.same);

            fb::Params params;
            params.add("other");
            params.add(c.stored);
            // "other" sits at index 0, so a hit must return 1. Returning 0 would mean the lookup
            // matched the wrong entry, and a miss must return -1.
            EXPECT_EQ(params.indexOf(c.asked), c.same ? 1 : -1);

            fb::ResultSet rows;
            rows.fields.resize(2);
            rows.fields[0].name = "OTHER";
            rows.fields[1].name = c.stored;
            // The field named "OTHER" at index 0 plays the same role for fieldIndex as "other"
            // does for indexOf.
            EXPECT_EQ(rows.fieldIndex(c.asked), c.same ? 1 : -1);

            fb::Connection connection("main");
            connection.setParam(c.stored, "value");
            // An unknown parameter name reads back as an empty string, so a miss compares equal to
            // "".
            EXPECT_EQ(connection.param(c.asked), c.same ? "value" : "");
        }
    }
}

// Parameters written in other cases are one parameter, found by any case; a float bound to a
// text blob arrives with its point, and the embedded engine, which works inside this process,
// creates, attaches and casts floats to text as it does in the "C" locale.
TEST(Locale, TheDatabaseSeesTheSameTextsInEveryLocale) {
    for (const char* locale : kTestLocales) {
        ScopedLocale guard(locale);
        ASSERT_TRUE(guard.active()) << locale << " is not installed";
        SCOPED_TRACE(locale);
        // A new temporary database is created under each locale, so creating and attaching the
        // database is tested under every locale too.
        TempDatabase db(
            "create table items (id integer not null primary key, "
            "ratio double precision, note blob sub_type text)");
        fb::Connection& c = db.connection();
        // The placeholders are written :Id, :Ratio and :NOTE, but they are bound below by the
        // names "ID", "ratio" and "note".
        fb::Query insert(&c, "insert into items (id, ratio, note) values (:Id, :Ratio, :NOTE)");
        insert.params().byName("ID").setValue(Value::integer(7));
        insert.params().byName("ratio").setValue(Value::real(2.5));
        // A double is bound to a text blob here, so the engine receives the value's text form;
        // that text must be "-0.125" with a point.
        insert.params().byName("note").setValue(Value::real(-0.125));
        EXPECT_EQ(insert.execute(), 1u);

        fb::Query select(&c,
                         "select ratio, note, cast(ratio as varchar(30)) as ratio_text "
                         "from items where id = :id or id = :ID");
        EXPECT_EQ(select.params().count(), 1);
        select.params().byName("iD").setValue(Value::integer(7));
        fb::ResultSet rows = select.open();
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(rows.rows[0].at(rows.fieldIndex("ratio")).toText(), "2.5");
        EXPECT_EQ(rows.rows[0].at(rows.fieldIndex("note")).text(), "-0.125");
        // Casting a double to varchar produces the engine's own format with fifteen decimals. The
        // check is that this text keeps its point in every locale.
        EXPECT_EQ(rows.rows[0].at(rows.fieldIndex("ratio_text")).text(), "2.500000000000000");
    }
}

}  // namespace
