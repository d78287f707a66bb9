// Value texts and date conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "platform/fb/value.h"
#include "support/temp_database.h"

namespace {

TEST(Value, ScaledTextIsExact) {
    struct Case {
        std::int64_t digits;
        int scale;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "0"},         {1250, -2, "12.50"},   {-5, -2, "-0.05"},
        {5, -1, "0.5"},      {-123, 0, "-123"},     {7, 2, "700"},
        {std::numeric_limits<std::int64_t>::min(), -4, "-922337203685477.5808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fb::scaledToText(c.digits, c.scale), c.text);
        EXPECT_EQ(fb::Value::integer(c.digits, c.scale).toText(), c.text);
    }
}

TEST(Value, DateSerialsRoundTripThroughFirebirdDays) {
    // 0 is 1899-12-30; before it the time is added as an absolute fraction.
    const double serials[] = {0, 1, 43958.5, 43958.999988425926, -1.25, -36522, 2958465.5};
    for (double serial : serials) {
        SCOPED_TRACE(serial);
        int date;
        unsigned time;
        fb::serialToFirebird(serial, date, time);
        EXPECT_NEAR(fb::serialFromFirebird(date, time), serial, 1e-9);
    }
    int date;
    unsigned time;
    fb::serialToFirebird(-1.25, date, time);
    EXPECT_EQ(date, 15018 - 1);
    EXPECT_EQ(time, 864000000u / 4);
}

// A serial past every calendar, or none at all, stays past it on the server's count instead of
// wrapping into a real date (2^32 + 45292 days is no 2024-01-01), and the server refuses it.
TEST(Value, SerialsPastTheCalendarAreRefused) {
    const int firstDay = -693593 + 15018;  // 0001-01-01 on the server's count
    const int lastDay = 2958465 + 15018;   // 9999-12-31
    const double serials[] = {1e300, -1e300, 4294967296.0 + 45292, -4294967296.0 + 45292,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), 2958466, -693594};
    testing_support::TempDatabase db("create table d (day_of date, at_time timestamp)");
    for (double serial : serials) {
        SCOPED_TRACE(serial);
        int date;
        unsigned time;
        fb::serialToFirebird(serial, date, time);
        EXPECT_TRUE(date < firstDay || date > lastDay) << date;
        fb::Query insert(&db.connection(), "insert into d values (:d, :t)");
        insert.params().byName("d").setValue(fb::Value::date(serial));
        insert.params().byName("t").setValue(fb::Value::dateTime(serial));
        EXPECT_THROW(insert.execute(), fb::Error);
    }
}

TEST(Value, DisplayTexts) {
    EXPECT_EQ(fb::Value().toText(), "");
    EXPECT_EQ(fb::Value::date(43958).toText(), "2020-05-07");
    EXPECT_EQ(fb::Value::dateTime(-1.25).toText(), "1899-12-29 06:00:00");
    EXPECT_EQ(fb::Value::time(0.5 + 0.250 / 86400).toText(), "12:00:00.250");
    EXPECT_EQ(fb::Value::real(0.1).toText(), "0.1");
    EXPECT_EQ(fb::Value::boolean(false).toText(), "False");
    EXPECT_NE(fb::Value(), fb::Value::text(""));
}

// The grid shows times to the millisecond and 15 digits of a double; an editor gets every
// 1/10000 s and every digit the double needs. Neither may carry a time into the next day, and
// the largest double must not read back as infinity.
TEST(Value, DisplayAndExactTextsOfTimesAndDoubles) {
    constexpr double kUnit = 1.0 / 864000000;  // 1/10000 s as a fraction of a day
    struct Case {
        const char* what;
        fb::Value value;
        const char* shown;
        const char* exact;
    };
    const Case cases[] = {
        {"time", fb::Value::time(45296.7891 / 86400), "12:34:56.789", "12:34:56.7891"},
        {"last unit of a day", fb::Value::time(863999999 * kUnit), "23:59:59.999",
         "23:59:59.9999"},
        {"first unit of a day", fb::Value::time(kUnit), "00:00:00", "00:00:00.0001"},
        {"whole milliseconds", fb::Value::time(0.5 + 0.25 / 86400), "12:00:00.250",
         "12:00:00.25"},
        {"timestamp", fb::Value::dateTime(43958 + 863999999 * kUnit), "2020-05-07 23:59:59.999",
         "2020-05-07 23:59:59.9999"},
        {"before 1899", fb::Value::dateTime(-1 - 863999999 * kUnit), "1899-12-29 23:59:59.999",
         "1899-12-29 23:59:59.9999"},
        {"17 digits", fb::Value::real(0.1 + 0.2), "0.3", "0.30000000000000004"},
        {"pi", fb::Value::real(3.141592653589793), "3.14159265358979", "3.141592653589793"},
        {"largest", fb::Value::real(std::numeric_limits<double>::max()),
         "1.7976931348623157e+308", "1.7976931348623157e+308"},
        {"largest negative", fb::Value::real(-std::numeric_limits<double>::max()),
         "-1.7976931348623157e+308", "-1.7976931348623157e+308"},
        {"smallest", fb::Value::real(std::numeric_limits<double>::denorm_min()),
         "4.94065645841247e-324", "5e-324"},
        {"integer", fb::Value::integer(-9223372036854775807 - 1), "-9223372036854775808",
         "-9223372036854775808"},
        {"text", fb::Value::text("  a "), "  a ", "  a "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.toText(), c.shown);
        EXPECT_EQ(c.value.exactText(), c.exact);
    }
}

}  // namespace
