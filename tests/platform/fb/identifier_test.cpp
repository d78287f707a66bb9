// Names entering generated SQL.
#include <gtest/gtest.h>

#include "platform/fb/error.h"
#include "platform/fb/identifier.h"

namespace {

TEST(QuoteIdentifier, QuotesInDialect3AndChecksInDialect2) {
    struct Case {
        const char* name;
        const char* dialect3;
        const char* dialect2;  // nullptr: refused
    };
    // Dialect 3 wraps any name in double quotes and doubles each quote inside it, so the injected
    // text stays a single name. The cases show that dialect 2 accepts only upper-case letters,
    // digits, $ and _, not leading with a digit, and that an empty name, lower case, spaces and
    // non-ASCII text all throw.
    const Case cases[] = {
        {"ITEM", "\"ITEM\"", "ITEM"},
        {"A$_9", "\"A$_9\"", "A$_9"},
        {"item", "\"item\"", nullptr},
        {"my table", "\"my table\"", nullptr},
        {"x\";drop table t;--", "\"x\"\";drop table t;--\"", nullptr},
        {"表", "\"表\"", nullptr},
        {"9A", "\"9A\"", nullptr},
        {"", "\"\"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fb::quoteIdentifier(c.name, 3), c.dialect3);
        // A null dialect-2 entry means quoting in dialect 2 must throw.
        if (c.dialect2)
            EXPECT_EQ(fb::quoteIdentifier(c.name, 2), c.dialect2);
        else
            EXPECT_THROW(fb::quoteIdentifier(c.name, 2), fb::Error);
    }
}

}  // namespace
