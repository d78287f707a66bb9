// Names in generated DDL: which need quotes, how they are quoted, and dialect 2's refusal.
#include "foundation/sql_name.h"

#include <gtest/gtest.h>

#include "platform/user_error.h"

namespace {

struct NameCase {
    const char* name;
    const char* written;
};

TEST(SqlName, PlainUpperCaseNamesStayBareOthersAreQuoted) {
    const NameCase cases[] = {
        {"ITEMS", "ITEMS"},           {"A_1$", "A_1$"},
        {"items", "\"items\""},       {"Lower", "\"Lower\""},
        {"two words", "\"two words\""}, {"名字", "\"名字\""},
        {"a\"b", "\"a\"\"b\""},        {"1ST", "\"1ST\""},
        {"POSITION", "\"POSITION\""},  {"USER", "\"USER\""},
        {"VALUE", "\"VALUE\""},        {"RDB$DB_KEY", "\"RDB$DB_KEY\""},
        {"NAME", "NAME"},              {"TYPE", "TYPE"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoteSqlName(c.name, 3), c.written);
    }
}

TEST(SqlName, DialectTwoTakesBareNamesAndRefusesTheRest) {
    EXPECT_EQ(QuoteSqlName("ITEMS", 2), "ITEMS");
    try {
        QuoteSqlName("items", 2);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "名称 items 需要双引号,而 SQL 方言 2 的连接不能使用带双引号的名称!");
    }
}

}  // namespace
