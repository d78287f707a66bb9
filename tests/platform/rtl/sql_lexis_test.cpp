// Where SQL texts end: inside a line comment or not, read as Firebird's parser reads them.
#include "platform/rtl/sql_lexis.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlLexis, TellsATextThatEndsInsideALineComment) {
    const struct {
        const char* text;
        bool inComment;
    } cases[] = {
        {"8 -- eight", true},
        {"A + 1 -- plus one", true},
        {"begin end --", true},
        {"x --\n-- last", true},
        {"8", false},
        {"", false},
        {"x -- note\n", false},
        {"x -- note\r\n y", false},
        {"'a -- b'", false},
        {"\"col -- x\"", false},
        {"q'{ -- }'", false},
        {"/* -- */ x", false},
        {"x /* -- ", false},
        {"'open -- ", false},
        {"'it''s' -- yes", true},
        {"x - -1", false},
        {"x - -- minus", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::endsInSqlLineComment(c.text), c.inComment);
    }
}

}  // namespace
