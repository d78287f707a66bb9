// The highlighter's keyword table: the dialects' lists, extra words from sys.ini (a bad one
// skipped with its message), object names and the kind of a word.
#include "workbench/sqledit/sql_syntax.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/temp_database.h"
#include "workbench/sqledit/keyword_lists.h"

namespace {

using enum TSQLDialect;

// Walks every entry of the table and tallies it under its kind. A kind with no entries never gets
// a key, so the expected maps list only the kinds a dialect really has.
std::map<TtkTokenKind, int> kindCounts(const SqlSyntax& syntax) {
    std::map<TtkTokenKind, int> counts;
    syntax.keywords().forEach([&](const KeywordEntry& e) { ++counts[e.kind]; });
    return counts;
}

// An empty result from RebuildKeywords means no word was refused; any message here fails the
// calling test.
void rebuild(SqlSyntax& syntax, TSQLDialect dialect) {
    syntax.setDialect(dialect);
    EXPECT_EQ(syntax.RebuildKeywords(), std::vector<std::string>{});
}

TEST(SqlSyntax, DialectListsLoadWithTheirWordCounts) {
    struct Case {
        TSQLDialect dialect;
        std::map<TtkTokenKind, int> counts;
    };
    // Firebird's function list as stored holds 78 words.
    const Case cases[] = {
        {sqlStandard, {{tkKey, 307}}},
        {sqlInterbase6, {{tkDatatype, 13}, {tkFunction, 78}, {tkKey, 245}, {tkTableName, 33}}},
        {sqlMSSQL2K, {{tkDatatype, 30}, {tkFunction, 168}, {tkKey, 171}}},
        {sqlMSSQL7, {{tkDatatype, 24}, {tkFunction, 168}, {tkKey, 171}}},
    };
    // Each case starts from a fresh SqlSyntax, so no words carry over from the dialect before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(DialectName(c.dialect));
        SqlSyntax syntax;
        rebuild(syntax, c.dialect);
        EXPECT_EQ(kindCounts(syntax), c.counts);
    }
}

TEST(SqlSyntax, EveryDialectRebuildsWithoutRepeatedWords) {
    // Casting each index from 0 to kSqlDialectCount - 1 to TSQLDialect assumes the dialect values
    // run contiguously from zero.
    for (int d = 0; d < kSqlDialectCount; ++d) {
        SCOPED_TRACE(d);
        SqlSyntax syntax;
        rebuild(syntax, static_cast<TSQLDialect>(d));
        EXPECT_GT(syntax.keywords().count(), 100);
    }
}

// A fresh SqlSyntax already holds the standard list, with no call to RebuildKeywords.
TEST(SqlSyntax, NewSyntaxKnowsTheStandardWords) {
    SqlSyntax syntax;
    EXPECT_EQ(syntax.dialect(), sqlStandard);
    EXPECT_EQ(syntax.keywords().count(), 307);
    EXPECT_EQ(syntax.KeywordKind(u"select"), tkKey);
    EXPECT_EQ(syntax.KeywordKind(u"SELECT"), tkKey);
    // KeywordLength gives 8 for "end-exec" in the standard dialect, so the hyphenated word is
    // looked up whole.
    EXPECT_EQ(syntax.KeywordKind(u"end-exec"), tkKey);
    EXPECT_EQ(syntax.KeywordKind(u"end--exec"), tkKey);  // the word "end"
    // Matching is by the whole word, so "select" inside a longer word does not make it a keyword.
    EXPECT_EQ(syntax.KeywordKind(u"selection"), tkIdentifier);
    EXPECT_EQ(syntax.KeywordKind(u""), tkIdentifier);
}

TEST(SqlSyntax, KindsAndListedKeywords) {
    struct Case {
        TSQLDialect dialect;
        const char16_t* word;
        TtkTokenKind kind;
        bool listed;
    };
    // listed is what IsListedKeyword reports; it is false for table names, SQLPlus words and
    // comment words even when KeywordKind finds them.
    const Case cases[] = {
        {sqlInterbase6, u"rdb$relations", tkTableName, false},
        {sqlInterbase6, u"ceiling", tkFunction, true},
        {sqlInterbase6, u"varchar", tkDatatype, true},
        {sqlInterbase6, u"suspend", tkKey, true},
        {sqlInterbase6, u"rdb$relations x", tkTableName, false},
        {sqlMSSQL2K, u"@@rowcount", tkFunction, true},
        {sqlMSSQL2K, u"getdate", tkFunction, true},
        {sqlMSSQL2K, u"sql_variant", tkDatatype, true},
        {sqlMSSQL2K, u"suspend", tkIdentifier, false},
        {sqlOracle, u"dbms_output", tkDefaultPackage, true},
        {sqlOracle, u"no_data_found", tkException, true},
        {sqlOracle, u"elsif", tkPLSQL, true},
        {sqlOracle, u"spool", tkSQLPlus, false},
        {sqlOracle, u"remark", tkComment, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.word).toStdString());
        SqlSyntax syntax;
        rebuild(syntax, c.dialect);
        EXPECT_EQ(syntax.KeywordKind(c.word), c.kind);
        EXPECT_EQ(syntax.IsListedKeyword(c.word), c.listed);
    }
}

TEST(SqlSyntax, DialectAndKindNames) {
    const std::pair<TSQLDialect, const char*> dialects[] = {
        {sqlStandard, "stdsql"}, {sqlInterbase6, "firebird"}, {sqlMSSQL7, "mssql"},
        {sqlMySQL, "mssql"},     {sqlOracle, "oracle"},       {sqlSybase, "sybase"},
        {sqlIngres, "ingres"},   {sqlMSSQL2K, "mssql"},       {sqlPostgres, "postgres"},
        {sqlNexus, "nexus"}};
    // MSSQL7, MySQL and MSSQL2K all map to "mssql", so all three read the same sys.ini section.
    for (auto [dialect, name] : dialects) EXPECT_STREQ(DialectName(dialect), name);
    EXPECT_STREQ(TokenKindName(tkKey), "Key");
    EXPECT_STREQ(TokenKindName(tkTableName), "TableName");
    EXPECT_STREQ(TokenKindName(tkProcedure), "Procedure");
    // tkComment and tkPLSQL have empty names; the handler is still asked about such kinds, with ""
    // as the kind.
    EXPECT_STREQ(TokenKindName(tkComment), "");
    EXPECT_STREQ(TokenKindName(tkPLSQL), "");
}

// sys.ini of a test: the dialect sections with their extra words.
class ExtraKeywordsTest : public ::testing::Test {
protected:
    // Every test in this fixture writes to the same file, so each write must replace what a
    // previous test left.
    std::string path = testing_support::runDirectory() + "/extra_words_sys.ini";
    rtl::IniFile ini{path};

    // The temporary stream is closed at the end of the statement, so the file is complete before
    // any rebuild reads it.
    void write(const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }
};

TEST_F(ExtraKeywordsTest, ExtraWordsJoinTheirKind) {
    write(
        "[firebird]\nKey=merge_into, upsert\nProcedure=sp_audit\nDatatype=INT128\n"
        "[mssql]\nKey=upsert_ms\n");
    SqlSyntax syntax;
    syntax.setExtraKeywordsHandler(ExtraKeywordsFromIni(ini));
    syntax.setDialect(sqlInterbase6);
    EXPECT_EQ(syntax.RebuildKeywords(), std::vector<std::string>{});
    EXPECT_EQ(syntax.KeywordKind(u"upsert"), tkKey);
    EXPECT_EQ(syntax.KeywordKind(u"MERGE_INTO"), tkKey);
    EXPECT_EQ(syntax.KeywordKind(u"sp_audit"), tkProcedure);
    EXPECT_EQ(syntax.KeywordKind(u"int128"), tkDatatype);
    // Only the [firebird] section counts for sqlInterbase6, so the [mssql] word stays an
    // identifier.
    EXPECT_EQ(syntax.KeywordKind(u"upsert_ms"), tkIdentifier);
    // Firebird has no procedure words of its own, so the extra words make up the whole list.
    EXPECT_EQ(syntax.GetDialectKeywords(tkProcedure), "sp_audit");
    // The extra text follows the dialect's own Key list after ",," exactly as written in sys.ini,
    // space included.
    EXPECT_TRUE(syntax.GetDialectKeywords(tkKey).endsWith("UPDATING,,merge_into, upsert"));
}

TEST_F(ExtraKeywordsTest, BadExtraWordIsSkippedAndTheRestLoad) {
    write(
        "[firebird]\nKey=upsert,SELECT,merge_into\nFunction=rdb$get_context,Avg,my_fn\n"
        "TableName=audit_log\n");
    SqlSyntax syntax;
    syntax.setExtraKeywordsHandler(ExtraKeywordsFromIni(ini));
    syntax.setDialect(sqlInterbase6);
    // Each duplicate yields one message with the word in lower case. The rest of its line and the
    // later kinds still load.
    EXPECT_EQ(syntax.RebuildKeywords(),
              (std::vector<std::string>{"Keyword \"avg\" already in list",
                                        "Keyword \"select\" already in list"}));
    EXPECT_EQ(syntax.KeywordKind(u"upsert"), tkKey);
    EXPECT_EQ(syntax.KeywordKind(u"merge_into"), tkKey);
    EXPECT_EQ(syntax.KeywordKind(u"my_fn"), tkFunction);
    EXPECT_EQ(syntax.KeywordKind(u"rdb$get_context"), tkFunction);
    EXPECT_EQ(syntax.KeywordKind(u"avg"), tkFunction);  // keeps its first kind
    EXPECT_EQ(syntax.KeywordKind(u"select"), tkKey);
    EXPECT_EQ(syntax.KeywordKind(u"audit_log"), tkTableName);
    EXPECT_EQ(syntax.KeywordKind(u"rdb$relations"), tkTableName);  // lists after the bad word
    // The Firebird base is 13 + 78 + 245 + 33 = 369. It gains 2 keys, 2 functions and 1 table
    // name, giving 374; the two duplicates add nothing.
    EXPECT_EQ(syntax.keywords().count(), 13 + 78 + 245 + 33 + 2 + 2 + 1);
}

TEST_F(ExtraKeywordsTest, NoAnswerForKindsWithoutName) {
    write("[firebird]\n=oops\n");
    std::vector<std::pair<std::string, std::string>> asked;
    SqlSyntax syntax;
    syntax.setDialect(sqlInterbase6);
    auto fromIni = ExtraKeywordsFromIni(ini);
    // The wrapper records every question and passes each one on to the ini reader unchanged.
    syntax.setExtraKeywordsHandler([&](const std::string& dialect, const std::string& kind) {
        asked.emplace_back(dialect, kind);
        return fromIni(dialect, kind);
    });
    EXPECT_EQ(syntax.RebuildKeywords(), std::vector<std::string>{});
    ASSERT_EQ(asked.size(), 23u);  // every kind from tkComment to tkNonReserved
    EXPECT_EQ(asked[0], (std::pair<std::string, std::string>{"firebird", ""}));
    // Indexing by tkKey assumes the questions come in kind order, starting at 0 with tkComment.
    EXPECT_EQ(asked[tkKey], (std::pair<std::string, std::string>{"firebird", "Key"}));
    // The "=oops" entry sits under an empty kind name, so the count stays at the base 369 and no
    // message appears.
    EXPECT_EQ(syntax.keywords().count(), 13 + 78 + 245 + 33);
}

TEST(SqlSyntax, ObjectNamesKeepTheKindsAlreadyThere) {
    SqlSyntax syntax;
    rebuild(syntax, sqlInterbase6);
    int changes = 0;
    // onChanged fires once for each setter call, even when some names in it add nothing.
    syntax.onChanged = [&] { ++changes; };
    syntax.setTableNames({"ORDERS", "USER", "RDB$RELATIONS", "", "MY TABLE"});
    syntax.setFunctionNames({"ORDERS", "F_UDF"});
    syntax.setProcedureNames({"SP_GO", "sp_go"});
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(syntax.KeywordKind(u"orders"), tkTableName);
    // A name that is already a keyword keeps its kind: USER stays Key, and ORDERS stays a table
    // name when it is offered again as a function.
    EXPECT_EQ(syntax.KeywordKind(u"user"), tkKey);
    EXPECT_EQ(syntax.KeywordKind(u"f_udf"), tkFunction);
    EXPECT_EQ(syntax.KeywordKind(u"sp_go"), tkProcedure);
    // The table grows by 4 entries, not one for each name given; repeated names such as "SP_GO"
    // and "sp_go" add one entry and raise nothing.
    EXPECT_EQ(syntax.keywords().count(), 13 + 78 + 245 + 33 + 4);
    // A rebuild forgets the names.
    syntax.RebuildKeywords();
    EXPECT_EQ(syntax.KeywordKind(u"orders"), tkIdentifier);
}

TEST(KeywordTable, ChainsAreOrderedByLengthAndBlindToCase) {
    KeywordTable table;
    for (const char16_t* w : {u"b", u"selectx", u"0b", u"00b"}) table.add(w, tkKey);
    // Unlike the setters, a direct add of a word already present throws, whatever its case or
    // kind.
    EXPECT_THROW(table.add(u"SelectX", tkFunction), KeywordExistsError);
    try {
        table.add(u"0B", tkKey);
        FAIL();
    } catch (const KeywordExistsError& e) {
        EXPECT_STREQ(e.what(), "Keyword \"0b\" already in list");
    }
    EXPECT_EQ(table.count(), 4);
    ASSERT_NE(table.find(u"SELECTX"), nullptr);
    // Words are stored in lower case, so the stored word shows as "selectx".
    EXPECT_EQ(table.find(u"SELECTX")->word, u"selectx");
    EXPECT_EQ(table.find(u"select"), nullptr);
    table.clear();
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.find(u"b"), nullptr);

    // With far more words than buckets, every chain runs from short to long words.
    for (int i = 0; i < 5000; ++i)
        table.add(u"t_" + QString::number(i).toStdU16String() + std::u16string(i % 7, u'x'), tkKey);
    // Starting at -1 lets the first entry pass. After that, forEach must visit buckets in rising
    // hash order and, within a bucket, words of non-decreasing length.
    int previousBucket = -1;
    std::size_t previousLength = 0;
    int entries = 0;
    table.forEach([&](const KeywordEntry& e) {
        int bucket = KeywordHash(e.word);
        EXPECT_GE(bucket, previousBucket);
        if (bucket == previousBucket) {
            EXPECT_GE(e.word.size(), previousLength);
        }
        previousBucket = bucket;
        previousLength = e.word.size();
        ++entries;
    });
    EXPECT_EQ(entries, 5000);
}

TEST(KeywordTable, HashIsBlindToCaseAndSeesDigits) {
    EXPECT_EQ(KeywordHash(u"Select"), KeywordHash(u"sELECT"));
    // Digits change the hash, so names that differ only in their numbers can land in different
    // buckets.
    EXPECT_NE(KeywordHash(u"TABLE_1000"), KeywordHash(u"TABLE_2000"));
    // A character outside ASCII still hashes into a bucket below kKeywordBuckets.
    EXPECT_LT(KeywordHash(u"\u8868"), kKeywordBuckets);
    // In the standard dialect the hyphen joins "end-exec" into one word, which ends at the space
    // (8). "--" always ends a word, so "a--b" gives 1.
    EXPECT_EQ(KeywordLength(sqlStandard, u"end-exec x"), 8);
    EXPECT_EQ(KeywordLength(sqlStandard, u"a--b"), 1);
    // Under Interbase6 a single hyphen already ends the word. Under MSSQL2K the leading "@@"
    // counts as part of the word and "+" ends it, giving 3.
    EXPECT_EQ(KeywordLength(sqlInterbase6, u"a-b"), 1);
    EXPECT_EQ(KeywordLength(sqlMSSQL2K, u"@@x+1"), 3);
}

}  // namespace
