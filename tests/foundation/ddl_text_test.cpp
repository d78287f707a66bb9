// Object names, typed or designed, their quoting and string literals, checked against the engine.
#include "foundation/ddl_text.h"

#include <gtest/gtest.h>

#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

namespace {

TEST(ObjectNameFromTyped, ReadsRegularAndDelimitedNames) {
    struct Case {
        const char* typed;
        const char* name;  // nullptr: refused
    };
    const Case cases[] = {
        {"g1", "G1"},
        {"  Gen_$9  ", "GEN_$9"},
        {"\tseq\r\n", "SEQ"},
        {"order", "ORDER"},
        {"\"my gen\"", "my gen"},
        {"\"a\"\"b\"", "a\"b"},
        {" \"lower\" ", "lower"},
        {"\"序列\"", "序列"},
        {"my gen", nullptr},
        {"a\"b", nullptr},
        {"\"unclosed", nullptr},
        {"\"a\"b\"", nullptr},
        {"\"\"", nullptr},
        {"\" padded \"", nullptr},
        {"9lives", nullptr},
        {"_x", nullptr},
        {"序列", nullptr},
        {"x;drop table t", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.name) {
            EXPECT_EQ(ObjectNameFromTyped(c.typed), c.name);
            continue;
        }
        try {
            ObjectNameFromTyped(c.typed);
            ADD_FAILURE() << "accepted";
        } catch (const InvalidObjectNameError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("名称不合法:") + c.typed);
        }
    }
}

TEST(ObjectNameInSql, QuotesOnlyWhereNeeded) {
    struct Case {
        const char* name;
        const char* dialect3;
        const char* dialect2;  // nullptr: refused
    };
    const Case cases[] = {
        {"G1", "G1", "G1"},
        {"GEN_$9", "GEN_$9", "GEN_$9"},
        {"ORDER", "\"ORDER\"", nullptr},
        {"g1", "\"g1\"", nullptr},
        {"my gen", "\"my gen\"", nullptr},
        {"a\"b", "\"a\"\"b\"", nullptr},
        {"序列", "\"序列\"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ObjectNameInSql(c.name, 3), c.dialect3);
        if (c.dialect2)
            EXPECT_EQ(ObjectNameInSql(c.name, 2), c.dialect2);
        else
            EXPECT_THROW(ObjectNameInSql(c.name, 2), InvalidObjectNameError);
    }
}

// Which names stay bare and how the rest are written, alike for typed and designed names.
TEST(ObjectNameNeedsQuotes, PlainUpperCaseNamesStayBareOthersAreQuoted) {
    struct Case {
        std::string name;
        std::string written;
    };
    const Case cases[] = {
        {"ITEMS", "ITEMS"},
        {"A_1$", "A_1$"},
        {"items", "\"items\""},
        {"Lower", "\"Lower\""},
        {"two words", "\"two words\""},
        {"名字", "\"名字\""},
        {"a\"b", "\"a\"\"b\""},
        {"1ST", "\"1ST\""},
        {"POSITION", "\"POSITION\""},
        {"USER", "\"USER\""},
        {"VALUE", "\"VALUE\""},
        {"RDB$DB_KEY", "\"RDB$DB_KEY\""},
        {"NAME", "NAME"},
        {"TYPE", "TYPE"},
        {std::string(63, 'A'), std::string(63, 'A')},
        {std::string(64, 'A'), "\"" + std::string(64, 'A') + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ObjectNameNeedsQuotes(c.name), c.written != c.name);
        EXPECT_EQ(ObjectNameInSql(c.name, 3), c.written);
        EXPECT_EQ(ObjectNameInDialectSql(c.name, 3), c.written);
    }
}

// A designed name dialects 1 and 2 cannot write is refused with the reason, not as mistyped.
TEST(ObjectNameInDialectSql, EarlyDialectsTakeBareNamesAndRefuseTheRest) {
    struct Case {
        const char* name;
        int dialect;
        const char* written;  // nullptr: refused with `error`
        const char* error;
    };
    const Case cases[] = {
        {"ITEMS", 2, "ITEMS", nullptr},
        {"ITEMS", 1, "ITEMS", nullptr},
        {"items", 2, nullptr, "名称 items 需要双引号,而 SQL 方言 2 的连接不能使用带双引号的名称!"},
        {"ORDER", 1, nullptr, "名称 ORDER 需要双引号,而 SQL 方言 1 的连接不能使用带双引号的名称!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in dialect " + std::to_string(c.dialect));
        if (c.written) {
            EXPECT_EQ(ObjectNameInDialectSql(c.name, c.dialect), c.written);
            continue;
        }
        try {
            ObjectNameInDialectSql(c.name, c.dialect);
            ADD_FAILURE() << "accepted";
        } catch (const NameNeedsQuotesError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(SqlStringLiteral, DoublesQuotes) {
    EXPECT_EQ(SqlStringLiteral(""), "''");
    EXPECT_EQ(SqlStringLiteral("it's"), "'it''s'");
    EXPECT_EQ(SqlStringLiteral("''"), "''''''");
    EXPECT_EQ(SqlStringLiteral("提示\"x\""), "'提示\"x\"'");
}

// Each reserved word must really be refused by the engine as a bare name, and be taken once
// quoted; a few non-reserved keywords must be taken bare.
TEST(IsReservedWord, AgreesWithTheEngine) {
    testing_support::TempDatabase db;
    auto prepares = [&](const std::string& name) {
        fb::Query query(&db.connection(), "create generator " + name);
        try {
            query.prepare();
            return true;
        } catch (const fb::Error&) {
            return false;
        }
    };
    const char* reserved[] = {"ORDER",
                              "SELECT",
                              "VALUE",
                              "USER",
                              "ROW_COUNT",
                              "RDB$DB_KEY",
                              "CURRENT_CONNECTION",
                              "RETURNING_VALUES",
                              "YEAR",
                              "BOOLEAN"};
    for (const char* word : reserved) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(IsReservedWord(word));
        EXPECT_FALSE(prepares(word));
        EXPECT_TRUE(prepares(ObjectNameInSql(word, 3)));
    }
    const char* keywords[] = {"NAME", "TYPE", "GENERATOR", "DATA", "KEY", "PASSWORD"};
    for (const char* word : keywords) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(IsReservedWord(word));
        EXPECT_TRUE(prepares(word));
    }
}

}  // namespace
