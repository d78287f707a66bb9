// The completion lists: sorted entries, the counted variables of the text, markup escaping
// and the keyword entries taken from the highlighter.
#include "workbench/sqledit/completion_lists.h"

#include <gtest/gtest.h>

#include "workbench/sqledit/sql_highlighter.h"
#include "workbench/sqledit/sql_syntax.h"

namespace {

TEST(SortedEntryList, SortsWithoutCaseAndIgnoresEqualEntries) {
    SortedEntryList list;
    const std::pair<const char*, bool> adds[] = {
        {"beta", true},   {"Alpha", true},  {"ALPHA", false}, {"\\color{clNavy}zeta\\", true},
        {"_under", true}, {"alpha2", true}, {"表", true},     {"Beta", false}};
    for (auto [entry, added] : adds) EXPECT_EQ(list.add(entry), added) << entry;
    EXPECT_EQ(list.entries(),
              (QStringList{"\\color{clNavy}zeta\\", "_under", "Alpha", "alpha2", "beta", "表"}));
    EXPECT_EQ(list.indexOf("BETA"), 4);
    EXPECT_EQ(list.indexOf("gamma"), -1);
    list.removeAt(0);
    EXPECT_EQ(list.at(0), "_under");
    list.assign({"b", "A", "a"});
    EXPECT_EQ(list.entries(), (QStringList{"A", "b"}));
    EXPECT_EQ(list.countAt(0), 0);
}

struct ParamCase {
    const char* name;
    TSQLDialect dialect;
    bool sqlHighlighter;
    const char* word;
    bool taken;
};

const ParamCase kParamCases[] = {
    {"variable of SQL Server", TSQLDialect::sqlMSSQL2K, true, "@total", true},
    {"plain word in SQL Server", TSQLDialect::sqlMSSQL2K, true, "total", false},
    {"variable in Firebird", TSQLDialect::sqlInterbase6, true, "@total", false},
    {"dollar word in Firebird", TSQLDialect::sqlInterbase6, true, "x$", true},
    {"dollar word in SQL Server", TSQLDialect::sqlMSSQL2K, true, "x$", false},
    {"standard dialect wants @", TSQLDialect::sqlStandard, true, "@v", true},
    {"lone @", TSQLDialect::sqlMSSQL2K, true, "@", false},
    {"lone $", TSQLDialect::sqlInterbase6, true, "$", false},
    {"empty", TSQLDialect::sqlMSSQL2K, false, "", false},
    {"any word with another highlighter", TSQLDialect::sqlMSSQL2K, false, "total", true},
};

TEST(CompletionLists, ParamWordsFollowTheDialect) {
    for (const ParamCase& c : kParamCases) {
        SCOPED_TRACE(c.name);
        SqlSyntax syntax;
        syntax.setDialect(c.dialect);
        CompletionLists lists;
        lists.ParamWordAdded(c.word, c.sqlHighlighter ? &syntax : nullptr, 2);
        ASSERT_EQ(lists.paramList.count(), c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(lists.paramList.countAt(0), 2);
        }
    }
}

TEST(CompletionLists, ParamCountsGoUpAndDown) {
    SqlSyntax syntax;
    syntax.setDialect(TSQLDialect::sqlMSSQL2K);
    CompletionLists lists;
    lists.ParamWordAdded("@total", &syntax, 1);
    lists.ParamWordAdded("@TOTAL", &syntax, 1);
    lists.ParamWordAdded("@n", &syntax, 3);
    ASSERT_EQ(lists.paramList.entries(), (QStringList{"@n", "@total"}));
    EXPECT_EQ(lists.paramList.countAt(1), 2);
    lists.ParamWordRemoved("@total", &syntax, 1);
    EXPECT_EQ(lists.paramList.countAt(1), 1);
    lists.ParamWordRemoved("@total", &syntax, 1);
    EXPECT_EQ(lists.paramList.entries(), QStringList{"@n"});
    lists.ParamWordRemoved("@n", &syntax, 5);  // below zero also removes
    lists.ParamWordRemoved("@absent", &syntax, 1);
    EXPECT_EQ(lists.paramList.count(), 0);
    // Entries a host assigned take later reports too.
    lists.paramList.assign({"ID\\column{}\\color{clTeal}\\HINT{INTEGER}", "@a"});
    lists.ParamWordAdded("@a", &syntax, 1);
    EXPECT_EQ(lists.paramList.countAt(lists.paramList.indexOf("@a")), 1);
    lists.ParamWordRemoved("@a", &syntax, 1);
    EXPECT_EQ(lists.paramList.count(), 1);
}

TEST(CompletionLists, ItemListFromText) {
    EXPECT_EQ(ItemListFromText(""), QStringList{});
    EXPECT_EQ(ItemListFromText("a\rb\r\nc\nd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(ItemListFromText("a\r"), QStringList{"a"});
    EXPECT_EQ(ItemListFromText("a\r\rb"), (QStringList{"a", "", "b"}));
}

TEST(CompletionLists, MarkupEscaping) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},         {"a\\b", "a\\\\b"}, {"a\\column{}b", "a\\\\column{}b"},
        {"a\r\nb", "a\\\\r\\\\nb"}, {"{x}=1", "{x}=1"}, {"表", "表"},
    };
    for (auto [text, escaped] : cases) EXPECT_EQ(EscapeCompletionMarkup(text), escaped) << text;
    EXPECT_EQ(KeywordListEntry("sel\\x", "clNavy"), "\\color{clNavy}sel\\\\x\\");
    EXPECT_EQ(KeywordListEntry("word", ""), "word");
}

TEST(CompletionLists, FillFromHighlighterSortsEachKindIntoItsList) {
    TSynSQLSyn highlighter;
    highlighter.setSQLDialect(TSQLDialect::sqlMSSQL2K);
    highlighter.RebuildKeywords();
    highlighter.setTableNames({"ORDERS", "SELECT"});
    highlighter.setProcedureNames({"SP_GO"});
    highlighter.setFunctionNames({"FN_X"});
    CompletionLists lists;
    lists.KeyList.add("stale");
    FillListsFromHighlighter(lists, &highlighter);
    EXPECT_EQ(lists.tableList.entries(), QStringList{"\\color{clMaroon}orders\\"});
    EXPECT_EQ(lists.procedureList.entries(), QStringList{"\\color{clPurple}sp_go\\"});
    EXPECT_EQ(lists.functionlist.count(), 169);
    EXPECT_TRUE(lists.functionlist.contains("\\color{clPurple}@@rowcount\\"));
    EXPECT_TRUE(lists.functionlist.contains("\\color{clPurple}fn_x\\"));
    EXPECT_EQ(lists.KeyList.count(), 171 + 30);
    EXPECT_TRUE(lists.KeyList.contains("\\color{clTeal}bigint\\"));
    EXPECT_FALSE(lists.KeyList.contains("stale"));
    // Entries are in case-blind order of their whole text, markup included.
    for (int i = 1; i < lists.KeyList.count(); ++i)
        EXPECT_LT(lists.KeyList.at(i - 1).toLower(), lists.KeyList.at(i).toLower());

    // A recoloured attribute shows in the next fill.
    TokenAttribute key = highlighter.attribute(AttributeRole::Key);
    key.foreground = "$00336699";
    highlighter.setAttribute(AttributeRole::Key, key);
    FillListsFromHighlighter(lists, &highlighter);
    EXPECT_TRUE(lists.KeyList.contains("\\color{$00336699}select\\"));

    FillListsFromHighlighter(lists, nullptr);
    EXPECT_EQ(lists.KeyList.count() + lists.tableList.count() + lists.procedureList.count() +
                  lists.functionlist.count(),
              0);
}

}  // namespace
