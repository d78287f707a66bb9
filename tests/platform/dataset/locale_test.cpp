// Field lookup, locate, filter and applying changes give the same results in every locale.
#include <gtest/gtest.h>

#include "platform/dataset/data_set.h"
#include "platform/dataset/provider.h"
#include "platform/fb/query.h"
#include "support/field_def_builder.h"
#include "support/scoped_locale.h"
#include "support/temp_database.h"

using dataset::DataSet;
using fb::Value;
using testing_support::field;
using testing_support::kTestLocales;
using testing_support::ScopedLocale;
using testing_support::TempDatabase;

namespace {

// (1, 1.5, "Izmir"), (2, 2.25, "istanbul"), (3, -0.5, "Ankara").
fb::ResultSet cities() {
    fb::ResultSet rs;
    rs.fields = {field("ID", fb::DataType::Integer), field("PRICE", fb::DataType::Double),
                 field("CITY", fb::DataType::String)};
    rs.rows = {{Value::integer(1), Value::real(1.5), Value::text("Izmir")},
               {Value::integer(2), Value::real(2.25), Value::text("istanbul")},
               {Value::integer(3), Value::real(-0.5), Value::text("Ankara")}};
    return rs;
}

TEST(DataSetLocale, FieldsAreFoundByAnyAsciiCase) {
    struct Case {
        const char* name;
        int index;
    };
    // "İD" begins with a non-ASCII capital, so it matches no field; only ASCII letters are folded.
    // An index of -1 means no field has that name.
    const Case cases[] = {
        {"id", 0}, {"Id", 0}, {"price", 1}, {"City", 2}, {"İD", -1}, {"cty", -1},
    };
    DataSet ds;
    ds.open(cities());
    // The dataset is opened once, before any locale is set. Each pass then repeats the same
    // lookups under one locale.
    for (const char* locale : kTestLocales) {
        ScopedLocale guard(locale);
        // ASSERT ends the test when a locale cannot be set, rather than quietly checking fewer
        // locales.
        ASSERT_TRUE(guard.active()) << locale << " is not installed";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.name);
            EXPECT_EQ(ds.fieldIndex(c.name), c.index);
        }
    }
}

TEST(DataSetLocale, LocateComparesPointTextsAndAsciiCase) {
    struct Case {
        const char* field;
        const char* text;
        bool caseInsensitive;
        int recNo;  // 0: not found
    };
    // "2,25" must never match 2.25, so text compared with a double field is read only with a
    // point. "IZMIR" finds nothing when case matters, and "İzmir" finds nothing even when case is
    // ignored.
    const Case cases[] = {
        {"price", "2.25", false, 2},   {"PRICE", "-0.5", false, 3}, {"price", "2,25", false, 0},
        {"city", "ISTANBUL", true, 2}, {"CITY", "izmir", true, 1},  {"City", "IZMIR", false, 0},
        {"city", "İzmir", true, 0},
    };
    DataSet ds;
    ds.open(cities());
    for (const char* locale : kTestLocales) {
        ScopedLocale guard(locale);
        ASSERT_TRUE(guard.active()) << locale << " is not installed";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.field + " = " + c.text);
            // Each case starts from the first record, so the expected record number does not
            // depend on where the previous case left the cursor.
            ds.first();
            const bool found = ds.locate(c.field, Value::text(c.text), {c.caseInsensitive});
            // Record numbers start at 1: Izmir is 1 and Ankara is 3.
            EXPECT_EQ(found, c.recNo != 0);
            if (found) {
                EXPECT_EQ(ds.recNo(), c.recNo);
            }
        }
    }
}

TEST(DataSetLocale, FilterComparesPointTexts) {
    DataSet ds;
    ds.open(cities());
    for (const char* locale : kTestLocales) {
        ScopedLocale guard(locale);
        ASSERT_TRUE(guard.active()) << locale << " is not installed";
        SCOPED_TRACE(locale);
        // The text "-0.5" must leave only record 3, ID 3, in every locale. The filter is cleared
        // at the end of each pass so that the next locale starts again from all three rows.
        ds.setFilter("price", Value::text("-0.5"));
        ASSERT_EQ(ds.recordCount(), 1);
        EXPECT_EQ(ds.value("id").toText(), "3");
        ds.clearFilter();
    }
}

// Fields named in lower case are the ones Firebird names in upper case, and a float written to
// a text blob keeps its point.
TEST(DataSetLocale, AppliedChangesAreTheSameInEveryLocale) {
    TempDatabase db(
        "create table item (id integer not null primary key, "
        "ratio double precision, note blob sub_type text);"
        "insert into item values (1, 1, 'one')");
    fb::Connection& c = db.connection();
    fb::Query query(&c, "select * from item");
    dataset::Provider provider("prd_item", &query);
    // The version grows with each locale, so each pass writes values the previous pass did not.
    // Matching results therefore show that this pass's apply wrote the row.
    int version = 0;
    for (const char* locale : kTestLocales) {
        ScopedLocale guard(locale);
        ASSERT_TRUE(guard.active()) << locale << " is not installed";
        SCOPED_TRACE(locale);
        ++version;
        DataSet ds;
        ds.setProvider(&provider);
        ds.open();
        // Marking ID as the key gives the update's where clause its column; the dataset is rebuilt
        // in each pass, so the flag is set again each time.
        ds.fieldFlags(ds.fieldIndex("id")).inKey = true;
        ds.edit();
        ds.setValue("ratio", Value::real(version + 0.75));
        // A real value goes into the text blob: in the second pass, version 2 writes 2.125, which
        // must read back as "2.125" and not with a comma.
        ds.setValue("note", Value::real(version + 0.125));
        ds.post();
        ds.applyUpdates(c);

        fb::ResultSet rows = fb::Query(&c, "select ratio, note from item").open();
        ASSERT_EQ(rows.rows.size(), 1u);
        // Exact equality holds because 0.75 and 0.125 are binary fractions, so version + 0.75 has
        // an exact double value.
        EXPECT_EQ(rows.rows[0].at(0).real(), version + 0.75);
        EXPECT_EQ(rows.rows[0].at(1).text(), std::to_string(version) + ".125");
    }
}

}  // namespace
