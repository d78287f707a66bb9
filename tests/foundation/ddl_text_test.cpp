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

// Keywords of Firebird 3 that are no reserved words, and words near them: the engine takes
// them as bare names.
constexpr const char* kKeywords[] = {
    "ABS", "ABSOLUTE", "ACCENT", "ACTION", "ACTIVE", "AFTER", "ALWAYS", "ASC", "ASCENDING",
    "AUTONOMOUS", "BACKUP", "BEFORE", "BLOCK", "BODY", "BREAK", "CALLER", "CASCADE",
    "COALESCE", "COLLATION", "COMMENT", "COMMITTED", "COMMON", "COMPUTED", "CONDITIONAL",
    "CONTAINING", "CONTINUE", "CSTRING", "DATA", "DATABASE", "DATEADD", "DATEDIFF", "DDL",
    "DECODE", "DENSE_RANK", "DESC", "DESCENDING", "DESCRIPTOR", "DIFFERENCE", "DISABLE", "DO",
    "DOMAIN", "ENABLE", "ENGINE", "ENTRY_POINT", "EXCEPTION", "EXCLUSIVE", "EXIT", "FIRST",
    "FIRST_VALUE", "FIRSTNAME", "FREE_IT", "GENERATED", "GENERATOR", "GEN_ID", "GRANTED",
    "IDENTITY", "IGNORE", "IIF", "INACTIVE", "INCREMENT", "INPUT_TYPE", "ISOLATION", "KEY",
    "LAG", "LAST", "LAST_VALUE", "LASTNAME", "LEAD", "LEAVE", "LENGTH", "LEVEL", "LIFETIME",
    "LIMBO", "LINGER", "LIST", "LOCK", "LOCAL", "MANUAL", "MAPPING", "MATCHED", "MATCHING",
    "MAXIMUM_SEGMENT", "MAXVALUE", "MIDDLENAME", "MILLISECOND", "MINVALUE", "MOD",
    "MODULE_NAME", "NAME", "NAMES", "NEXT", "NTH_VALUE", "NULLIF", "NULLS", "OS_NAME",
    "OVERLAY", "PACKAGE", "PAD", "PAGE", "PAGES", "PAGE_SIZE", "PARTITION", "PASSWORD", "PLUGIN",
    "PRESERVE", "PRIOR", "PRIVILEGES", "PROTECTED", "RANK", "READ", "REPLACE", "RESTART",
    "RESTRICT", "RETAIN", "RETURNING", "ROLE", "ROW_NUMBER", "SCALAR_ARRAY", "SCHEMA",
    "SEGMENT", "SEQUENCE", "SHADOW", "SHARED", "SINGULAR", "SIZE", "SKIP", "SNAPSHOT", "SOURCE",
    "STABILITY", "STARTING", "STATEMENT", "STATISTICS", "SUBSTRING", "SUB_TYPE", "SUSPEND",
    "TEMPORARY", "TIES", "TIMEOUT", "TRANSACTION", "TWO_PHASE", "TYPE", "UNCOMMITTED", "UNDO",
    "USAGE", "WAIT", "WEEK", "WEEKDAY", "WORK", "WRITE", "YEARDAY",
    // Reserved in Firebird 3 but easy to miss.
    "LOCALTIME", "LOCALTIMESTAMP", "INSENSITIVE", "SCROLL", "OFFSET", "RETURN"};

// The list is checked against the engine itself: every reserved word is refused as a bare
// name and taken quoted, and every keyword above is taken bare exactly when it is no reserved
// word.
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
    for (std::string_view reserved : ReservedWords()) {
        const std::string word(reserved);
        SCOPED_TRACE(word);
        EXPECT_TRUE(IsReservedWord(word));
        EXPECT_FALSE(prepares(word));
        EXPECT_TRUE(prepares(ObjectNameInSql(word, 3)));
    }
    for (const char* word : kKeywords) {
        SCOPED_TRACE(word);
        EXPECT_EQ(IsReservedWord(word), !prepares(word));
    }
}

// A keyword that is no reserved word stays a bare name, which dialect 1 can write.
TEST(IsReservedWord, KeywordsThatAreNoReservedWordsStayBareInDialectOne) {
    testing_support::TempDatabase db({}, testing_support::TempDatabase::Location::Embedded, 1);
    for (const char* word : {"MAXIMUM_SEGMENT", "NAME", "TYPE"}) {
        SCOPED_TRACE(word);
        const std::string name = ObjectNameInDialectSql(word, 1);
        EXPECT_EQ(name, word);
        db.run("create generator " + name);
    }
}

}  // namespace
