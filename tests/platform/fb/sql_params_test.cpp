// Named-parameter scanning.
#include <gtest/gtest.h>

#include "platform/fb/sql_params.h"

namespace {

// names lists every placeholder in order of appearance, with a repeated name listed each time,
// matching each ? in positional.
struct Case {
    const char* sql;
    const char* positional;
    std::vector<std::string> names;
};

// Names may start with @ and may use non-ASCII letters. Colons inside strings, comments and quoted
// identifiers are left alone, as is a colon followed by a digit. A string that never closes leaves
// the rest of the text untouched, and "a:b" still yields b.
const Case kCases[] = {
    {"select * from t where a = :a", "select * from t where a = ?", {"a"}},
    {"update t set x = :x where x = :x", "update t set x = ? where x = ?", {"x", "x"}},
    {"insert into t values (:@name, :@@spid)", "insert into t values (?, ?)", {"@name", "@@spid"}},
    {"select ':a' from t where b = :b", "select ':a' from t where b = ?", {"b"}},
    {"select 'it''s :a' from t", "select 'it''s :a' from t", {}},
    {"select 1 -- :a\nfrom t where c = :c", "select 1 -- :a\nfrom t where c = ?", {"c"}},
    {"select /* :a */ 1 from t", "select /* :a */ 1 from t", {}},
    {"select \"X:y\" from t", "select \"X:y\" from t", {}},
    {"select a:b", "select a?", {"b"}},
    {"select 1 from t where x = :1", "select 1 from t where x = :1", {}},
    {"select ':unterminated", "select ':unterminated", {}},
    {"select :名字 from t", "select ? from t", {"名字"}},
};

TEST(SqlParams, FindsNamesOutsideLiteralsAndComments) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sql);
        // toPositional replaces each :name with ? and returns the names, so a caller can map
        // values by name onto positions.
        fb::PositionalSql out = fb::toPositional(c.sql);
        EXPECT_EQ(out.text, c.positional);
        EXPECT_EQ(out.names, c.names);
    }
}

}  // namespace
