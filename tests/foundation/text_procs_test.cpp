// Shared text procedures on UTF-8 texts.
#include "foundation/text_procs.h"

#include <gtest/gtest.h>

#include "platform/rtl/text_codec.h"

namespace {

struct ReplaceCase {
    const char* name;
    const char* oldText;
    const char* newText;
    const char* text;
    const char* expected;
};

const ReplaceCase kReplaceCases[] = {
    {"mixed case both ways", "ab", "AB", "xAbyab", "xAByAB"},
    {"inserted text is not searched again", "a", "aa", "aaa", "aaaaaa"},
    {"new text containing old in other case", "x", "yXy", "xx", "yXyyXy"},
    {"empty text", "a", "b", "", ""},
    {"empty old never matches", "", "z", "abc", "abc"},
    {"no match", "q", "z", "abc", "abc"},
    {"replace by nothing", "AND ", "", "a and b AND c", "a b c"},
    {"old in upper case", "SELECT", "select", "Select 1; select 2", "select 1; select 2"},
    {"overlapping matches go left to right", "aa", "b", "aaa", "ba"},
    {"whole text", "abc", "x", "ABC", "x"},
    {"non-ASCII letters are matched exactly", "表", "table", "表 表", "table table"},
    {"non-ASCII is not case-folded", "É", "e", "é É", "é e"},
    {"ASCII folded next to non-ASCII", "id", "ID", "编号Id", "编号ID"},
    {"longer old than text", "abcd", "x", "abc", "abc"},
};

TEST(TextProcs, ReplaceAllNoCase) {
    for (const ReplaceCase& c : kReplaceCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplaceAllNoCase(c.oldText, c.newText, c.text), c.expected);
    }
}

struct TakeCase {
    const char* text;
    int n;
    const char* left;
    const char* right;
};

const TakeCase kTakeCases[] = {
    {"", 3, "", ""},
    {"abc", 0, "", ""},
    {"abc", -2, "", ""},
    {"abc", 1, "a", "c"},
    {"abc", 3, "abc", "abc"},
    {"abc", 10, "abc", "abc"},
    {"中文字段", 2, "中文", "字段"},
    {"a中b文", 3, "a中b", "中b文"},
    {"😀x😀", 1, "😀", "😀"},
    {"😀x😀", 2, "😀x", "x😀"},
    {"中", 5, "中", "中"},
};

TEST(TextProcs, TakeLeftAndRight) {
    for (const TakeCase& c : kTakeCases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.n));
        EXPECT_EQ(TakeLeft(c.text, c.n), c.left);
        EXPECT_EQ(TakeRight(c.text, c.n), c.right);
    }
}

TEST(TextProcs, TakeOnInvalidUtf8KeepsBytes) {
    // A bad byte counts as one character and comes out unchanged.
    const std::string text = "a\xFFz";
    EXPECT_EQ(TakeLeft(text, 2), "a\xFF");
    EXPECT_EQ(TakeRight(text, 2), "\xFFz");
    EXPECT_EQ(TakeRight("\xE4\xB8", 1), "\xB8");
}

struct PosCase {
    const char* find;
    const char* text;
    int start;
    int expected;
};

const PosCase kPosCases[] = {
    {"b", "abcb", 3, 4},
    {"b", "abcb", 0, 2},
    {"b", "abcb", 1, 2},
    {"b", "abcb", 2, 2},
    {"b", "abcb", 4, 4},
    {"b", "abcb", 5, 0},
    {"b", "abcb", 100, 0},
    {"b", "abcb", -7, 2},
    {"B", "abcb", 1, 0},
    {"", "abcb", 1, 0},
    {"a", "", 1, 0},
    {"", "", 0, 0},
    {"cb", "abcb", 1, 3},
    {"abcbx", "abcb", 1, 0},
    {"文", "中文中文", 1, 2},
    {"文", "中文中文", 3, 4},
    {"中文", "中文中文", 2, 3},
    {"x", "中文x", 1, 3},
    {"😀", "a😀b😀", 3, 4},
};

TEST(TextProcs, WidePosFrom) {
    for (const PosCase& c : kPosCases) {
        SCOPED_TRACE(std::string("'") + c.find + "' in '" + c.text + "' from " +
                     std::to_string(c.start));
        EXPECT_EQ(WidePosFrom(std::string_view(c.find), std::string_view(c.text), c.start),
                  c.expected);
        EXPECT_EQ(WidePosFrom(rtl::utf8ToU32(c.find), rtl::utf8ToU32(c.text), c.start), c.expected);
    }
}

TEST(TextProcs, WidePosFromInvalidUtf8CountsCharacters) {
    // A continuation byte alone does not match inside a valid character.
    EXPECT_EQ(WidePosFrom(std::string_view("\xB8"), std::string_view("中"), 1), 0);
    EXPECT_EQ(WidePosFrom(std::string_view("z"), std::string_view("\xFF\xFEz"), 1), 3);
    EXPECT_EQ(WidePosFrom(std::string_view("z"), std::string_view("\xFF\xFEz"), 3), 3);
    EXPECT_EQ(WidePosFrom(std::string_view("z"), std::string_view("\xFF\xFEz"), 4), 0);
}

}  // namespace
