// The ordered name=value list and its lookups.
#include "platform/rtl/name_value_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The list is built from multi-line text with setText and returned by value.
rtl::NameValueList listOf(std::string_view text, bool caseSensitive = false) {
    rtl::NameValueList list(caseSensitive);
    list.setText(text);
    return list;
}

// In rows that expect a miss, index is -1 and value is "". The test therefore cannot tell a
// missing name from an empty value through value().
struct LookupCase {
    const char* name;
    const char* text;
    bool caseSensitive;
    const char* key;
    int index;
    const char* value;
};

// A name is everything before the first '=' and is not trimmed, so "k =1" has the name "k ". A
// line without '=' is skipped by lookups, so "" finds "=x" at index 1 rather than "plain" at 0.
const LookupCase kLookupCases[] = {
    {"first line", "user=SYSDBA\nrole=ADMIN", false, "user", 0, "SYSDBA"},
    {"later line", "user=SYSDBA\nrole=ADMIN", false, "role", 1, "ADMIN"},
    {"other case", "User=SYSDBA", false, "USER", 0, "SYSDBA"},
    {"case-sensitive miss", "User=SYSDBA", true, "user", -1, ""},
    {"case-sensitive hit", "User=SYSDBA", true, "User", 0, "SYSDBA"},
    {"absent", "user=SYSDBA", false, "password", -1, ""},
    {"first of repeated names", "k=1\nk=2", false, "K", 0, "1"},
    {"value keeps later '='", "filter=a=b", false, "filter", 0, "a=b"},
    {"empty value", "k=", false, "k", 0, ""},
    {"blanks belong to the name", "k =1", false, "k", -1, ""},
    {"line without '=' has no name", "plain\nk=1", false, "plain", -1, ""},
    {"empty name", "plain\n=x", false, "", 1, "x"},
    {"non-ASCII letters compare as bytes", "数据库=fb", false, "数据库", 0, "fb"},
};

TEST(NameValueList, Lookup) {
    for (const LookupCase& c : kLookupCases) {
        SCOPED_TRACE(c.name);
        const rtl::NameValueList list = listOf(c.text, c.caseSensitive);
        EXPECT_EQ(list.indexOfName(c.key), c.index);
        EXPECT_EQ(list.contains(c.key), c.index >= 0);
        EXPECT_EQ(list.value(c.key), c.value);
    }
}

struct SetValueCase {
    const char* name;
    const char* before;
    const char* key;
    const char* value;
    const char* after;
};

const SetValueCase kSetValueCases[] = {
    {"append to empty", "", "user", "SYSDBA", "user=SYSDBA"},
    {"append at end", "a=1\nb=2", "c", "3", "a=1\nb=2\nc=3"},
    {"replace in place", "a=1\nb=2\nc=3", "B", "20", "a=1\nB=20\nc=3"},
    {"replace first of repeated", "k=1\nx=0\nk=2", "k", "9", "k=9\nx=0\nk=2"},
    {"empty value removes", "a=1\nb=2\nc=3", "b", "", "a=1\nc=3"},
    {"empty value removes first only", "k=1\nk=2", "K", "", "k=2"},
    {"empty value on absent name", "a=1", "b", "", "a=1"},
    {"value with '='", "a=1", "a", "x=y", "a=x=y"},
    {"lines without '=' stay", "note\na=1", "a", "2", "note\na=2"},
};

// After setValue, the first line with a matching name is replaced in place and takes the new
// spelling, as "B=20" shows. An empty value removes only that first line, and does nothing when
// the name is absent. A new name is appended at the end.
TEST(NameValueList, SetValue) {
    for (const SetValueCase& c : kSetValueCases) {
        SCOPED_TRACE(c.name);
        rtl::NameValueList list = listOf(c.before);
        list.setValue(c.key, c.value);
        EXPECT_EQ(list.text(), c.after);
    }
}

TEST(NameValueList, SetValueCaseSensitiveAddsSecondSpelling) {
    // In a case-sensitive list, "key" does not match "Key", so it is appended as a second entry.
    rtl::NameValueList list = listOf("Key=1", true);
    list.setValue("key", "2");
    EXPECT_EQ(list.text(), "Key=1\nkey=2");
    EXPECT_EQ(list.value("Key"), "1");
    EXPECT_EQ(list.value("key"), "2");
}

TEST(NameValueList, PositionalAccess) {
    // "plain" has both an empty name and an empty value. "=x" has an empty name, and "b=2=3" has
    // the value "2=3". An index past either end throws std::out_of_range.
    const rtl::NameValueList list = listOf("a=1\nplain\n=x\nb=2=3");
    ASSERT_EQ(list.count(), 4);
    const std::vector<std::string> names{"a", "", "", "b"};
    const std::vector<std::string> values{"1", "", "x", "2=3"};
    EXPECT_EQ(list.names(), names);
    for (int i = 0; i < list.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.nameAt(i), names[i]);
        EXPECT_EQ(list.valueAt(i), values[i]);
    }
    EXPECT_EQ(list.lineAt(1), "plain");
    EXPECT_THROW(list.nameAt(4), std::out_of_range);
    EXPECT_THROW(list.valueAt(-1), std::out_of_range);
}

struct TextCase {
    const char* name;
    const char* text;
    int count;
    const char* joined;
};

// setText splits on "\n" and drops a trailing "\r". A final newline adds no empty entry, but a
// blank line inside the text does. text() joins entries with "\n" and adds no final newline.
const TextCase kTextCases[] = {
    {"empty", "", 0, ""},
    {"one line", "a=1", 1, "a=1"},
    {"final newline ends the last line", "a=1\nb=2\n", 2, "a=1\nb=2"},
    {"crlf", "a=1\r\nb=2\r\n", 2, "a=1\nb=2"},
    {"blank line kept", "a=1\n\nb=2", 3, "a=1\n\nb=2"},
};

TEST(NameValueList, SetTextAndText) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        const rtl::NameValueList list = listOf(c.text);
        EXPECT_EQ(list.count(), c.count);
        EXPECT_EQ(list.text(), c.joined);
    }
}

TEST(NameValueList, AddRemoveClear) {
    rtl::NameValueList list;
    list.add("k=1");
    list.add("k=2");
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.value("k"), "1");
    // Removing index 0 shifts "k=2" into first place, so it becomes the match. With one entry
    // left, index 1 is out of range.
    list.remove(0);
    EXPECT_EQ(list.value("k"), "2");
    EXPECT_THROW(list.remove(1), std::out_of_range);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.contains("k"));
}

}  // namespace
