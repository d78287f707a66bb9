// Type names from catalog codes, checked against what a real catalog stores.
#include <gtest/gtest.h>

#include "foundation/field_type.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

namespace {

TEST(FieldTypeName, MapsTheCatalogCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"7", "SMALLINT"}, {"8", "INTEGER"},    {"10", "FLOAT"},  {"12", "DATE"},
        {"13", "TIME"},    {"14", "CHAR"},      {"16", "BIGINT"}, {"27", "NUMERIC"},
        {"35", "TIMESTAMP"}, {"37", "VARCHAR"}, {"40", "CSTRING"}, {"261", "BLOB"},
        {"9", ""},         {"abc", ""},         {"", ""},         {"27x", ""},
    };
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(FieldTypeName(code), name);
    }
}

// Each column type, declared in DDL, must come back as the same DDL text from the catalog.
TEST(FieldTypeText, RebuildsTheDeclaredTypeFromTheCatalog) {
    const char* types[] = {
        "SMALLINT",       "INTEGER",         "BIGINT",       "NUMERIC(4,1)",
        "NUMERIC(9,2)",   "NUMERIC(18,4)",   "DECIMAL(9,3)", "DECIMAL(18,2)",
        "DOUBLE PRECISION", "FLOAT",         "DATE",         "TIME",
        "TIMESTAMP",      "BOOLEAN",         "CHAR(5)",      "VARCHAR(20)",
        "BLOB SUB_TYPE 1", "BLOB SUB_TYPE 0",
    };
    std::string ddl = "create table t (";
    for (std::size_t i = 0; i < std::size(types); ++i)
        ddl += (i ? ", c" : "c") + std::to_string(i) + " " + types[i];
    testing_support::TempDatabase db(ddl + ")");
    fb::ResultSet rs =
        fb::Query(&db.connection(),
                  "select f.rdb$field_type, f.rdb$field_sub_type, f.rdb$character_length, "
                  "f.rdb$field_precision, f.rdb$field_scale from rdb$relation_fields r "
                  "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                  "where r.rdb$relation_name = 'T' order by r.rdb$field_position")
            .open();
    ASSERT_EQ(rs.rows.size(), std::size(types));
    auto number = [](const fb::Value& v) { return v.isNull() ? 0 : int(v.integerDigits()); };
    for (std::size_t i = 0; i < std::size(types); ++i) {
        SCOPED_TRACE(types[i]);
        const fb::Row& r = rs.rows[i];
        EXPECT_EQ(FieldTypeText(number(r[0]), number(r[1]), number(r[2]), number(r[3]),
                                number(r[4])),
                  types[i]);
    }
}

}  // namespace
