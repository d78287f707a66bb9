// The SQL scanner on plain line buffers: tokens per dialect, and the range state that carries
// comments and strings from line to line.
#include "workbench/sqledit/sql_scanner.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "workbench/sqledit/sql_syntax.h"

namespace {

const char* kindName(TtkTokenKind kind) {
    // Names are indexed by the enum's numeric value, so their order has to follow TtkTokenKind's
    // declaration. A kind added there needs a name here at the same place.
    static const char* const kNames[] = {"Comment",
                                         "Event",
                                         "Include",
                                         "Datatype",
                                         "DefaultPackage",
                                         "Exception",
                                         "Function",
                                         "Procedure",
                                         "Identifier",
                                         "Key",
                                         "Null",
                                         "Number",
                                         "Space",
                                         "PLSQL",
                                         "SQLPlus",
                                         "String",
                                         "Symbol",
                                         "TableName",
                                         "Unknown",
                                         "Variable",
                                         "ConditionalComment",
                                         "DelimitedIdentifier",
                                         "NonReserved",
                                         "Preprocessor"};
    return kNames[kind];
}

// Converting to UTF-16 makes token starts and lengths count code units, the same units QString
// columns use.
std::u16string u16(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }

// "Kind:text" per token, blanks left out, so the cases read like the line itself.
std::vector<std::string> describe(const std::u16string& line, const std::vector<SqlToken>& tokens) {
    std::vector<std::string> out;
    for (const SqlToken& t : tokens) {
        if (t.kind == tkSpace) continue;
        // start and length are UTF-16 offsets into the line.
        QString text = QString::fromStdU16String(line.substr(t.start, t.length));
        out.push_back(std::string(kindName(t.kind)) + ":" + text.toStdString());
    }
    return out;
}

// Tokens cover the line exactly, in order, with no gap and no empty token.
void expectCoverage(const std::u16string& line, const std::vector<SqlToken>& tokens) {
    // An ASSERT here returns from this helper only, which stops the walk at the first gap or empty
    // token.
    int at = 0;
    for (const SqlToken& t : tokens) {
        ASSERT_EQ(t.start, at);
        ASSERT_GT(t.length, 0);
        at += t.length;
    }
    EXPECT_EQ(at, static_cast<int>(line.size()));
}

SqlSyntax& syntaxFor(TSQLDialect dialect) {
    // There is one cached syntax per dialect, shared by all tests, so each dialect's keywords are
    // built at most once. A dialect that a default-constructed object already reports is used with
    // the words it was built with, and no rebuild runs for it.
    static SqlSyntax syntaxes[kSqlDialectCount];
    SqlSyntax& s = syntaxes[static_cast<int>(dialect)];
    if (s.dialect() != dialect) {
        s.setDialect(dialect);
        s.RebuildKeywords();
    }
    return s;
}

// One line scanned from rsNone, with its expected non-blank tokens.
struct LineCase {
    TSQLDialect dialect;
    const char* line;
    std::vector<std::string> tokens;
};

using enum TSQLDialect;

// Notable contrasts: "a-b" is one identifier while "a--b" starts a comment. ":p_msg" splits but
// "a:b" does not. "'it''s'" gives two strings, while MySQL lets "\'" stay inside one. "<>" comes
// out as two symbols. "1..5" is two numbers with two dots.
const LineCase kLineCases[] = {
    {sqlStandard, "select a", {"Key:select", "Identifier:a"}},
    {sqlStandard, "SELECT Varchar", {"Key:SELECT", "Key:Varchar"}},
    {sqlStandard, "end-exec", {"Key:end-exec"}},
    {sqlStandard, "a-b", {"Identifier:a-b"}},
    {sqlStandard, "a--b", {"Identifier:a", "Comment:--b"}},
    {sqlStandard, "@x :y", {"Variable:@x", "Symbol::", "Identifier:y"}},
    {sqlInterbase6,
     "select * from RDB$RELATIONS",
     {"Key:select", "Symbol:*", "Key:from", "TableName:RDB$RELATIONS"}},
    {sqlInterbase6,
     "ceiling(cos(x))",
     {"Function:ceiling", "Symbol:(", "Function:cos", "Symbol:(", "Identifier:x", "Symbol:)",
      "Symbol:)"}},
    {sqlInterbase6, "numeric double", {"Datatype:numeric", "Datatype:double"}},
    {sqlInterbase6, ":p_msg", {"Symbol::", "Identifier:p_msg"}},
    {sqlInterbase6, "a:b", {"Identifier:a:b"}},
    {sqlInterbase6, "@x", {"Variable:@x"}},
    {sqlInterbase6, "x$ = 1", {"Identifier:x$", "Symbol:=", "Number:1"}},
    {sqlMSSQL2K, "@x = @@rowcount", {"Variable:@x", "Symbol:=", "Function:@@rowcount"}},
    {sqlMSSQL2K, "@@nosuch", {"Identifier:@@nosuch"}},
    {sqlMSSQL2K, "[my table]", {"DelimitedIdentifier:[my table]"}},
    {sqlMSSQL2K, "[a]]b] c", {"DelimitedIdentifier:[a]]b]", "Identifier:c"}},
    {sqlMSSQL2K, "#tmp a#b", {"Unknown:#", "Identifier:tmp", "Identifier:a#b"}},
    {sqlMSSQL2K, "bigint varchar", {"Datatype:bigint", "Datatype:varchar"}},
    {sqlInterbase6, "[x]", {"Symbol:[", "Identifier:x", "Symbol:]"}},
    {sqlStandard, "\"a \"\" b\" c", {"DelimitedIdentifier:\"a \"\" b\"", "Identifier:c"}},
    {sqlStandard, "\"open", {"DelimitedIdentifier:\"open"}},
    {sqlStandard, "'it''s'", {"String:'it'", "String:'s'"}},
    {sqlMySQL, "'a\\'b' c", {"String:'a\\'b'", "Identifier:c"}},
    {sqlStandard, "'a\\'b", {"String:'a\\'", "Identifier:b"}},
    {sqlMySQL, "`t` # note", {"DelimitedIdentifier:`t`", "Comment:# note"}},
    {sqlStandard, "`t`", {"Unknown:`", "Identifier:t", "Unknown:`"}},
    {sqlMySQL, "/*!40101 x */ y", {"ConditionalComment:/*!40101 x */", "Identifier:y"}},
    {sqlStandard, "/*!x*/", {"Comment:/*!x*/"}},
    {sqlStandard, "a /*/ b */ c", {"Identifier:a", "Comment:/*/ b */", "Identifier:c"}},
    {sqlStandard, "a // b", {"Identifier:a", "Symbol:/", "Symbol:/", "Identifier:b"}},
    {sqlNexus, "a // b", {"Identifier:a", "Comment:// b"}},
    {sqlStandard, "a /= b", {"Identifier:a", "Symbol:/=", "Identifier:b"}},
    {sqlStandard, "1..5", {"Number:1", "Symbol:.", "Symbol:.", "Number:5"}},
    {sqlStandard, "2020-01-01 3.25", {"Number:2020-01-01", "Number:3.25"}},
    {sqlStandard,
     "<<= <> => == >> >= || |= &&",
     {"Symbol:<<=", "Symbol:<", "Symbol:>", "Symbol:=>", "Symbol:==", "Symbol:>>",
      "Symbol:>=", "Symbol:||", "Symbol:|=", "Symbol:&&"}},
    {sqlStandard,
     "!= %= ++ += ^ ~ ?",
     {"Symbol:!=", "Symbol:%=", "Symbol:++", "Symbol:+=", "Symbol:^", "Symbol:~", "Symbol:?"}},
    {sqlStandard, "$ \\", {"Exception:$", "Exception:\\"}},
    {sqlStandard, "表　a", {"Exception:表", "Exception:　", "Identifier:a"}},
    {sqlOracle, "rem a note", {"Comment:rem a note"}},
    {sqlOracle, ":bind @x", {"Variable::bind", "Symbol:@", "Identifier:x"}},
    {sqlOracle, "dbms_output zero_divide", {"DefaultPackage:dbms_output", "Exception:zero_divide"}},
    {sqlMySQL, "@v", {"Symbol:@", "Identifier:v"}},
};

TEST(SqlScanner, TokensOfOneLine) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.line);
        std::u16string line = u16(c.line);
        // The range starts at rsNone for each line, so nothing carries over from one case to the
        // next.
        std::uint8_t range = rsNone;
        std::vector<SqlToken> tokens = ScanSqlLine(syntaxFor(c.dialect), line, range);
        EXPECT_EQ(describe(line, tokens), c.tokens);
        expectCoverage(line, tokens);
    }
}

// Lines scanned in order, each from the range the line before ended with.
struct MultiLineCase {
    const char* name;
    std::vector<const char*> lines;
    std::vector<std::vector<std::string>> tokens;
    // The range expected after each line, which is also what the next line starts from.
    std::vector<std::uint8_t> rangesAfter;
};

// An empty line yields no tokens and keeps the range. In "quote opening the next line", the
// leading quote closes the string, and the final quote opens a new one that runs past the line
// end, so the range stays rsString.
const MultiLineCase kMultiLineCases[] = {
    {"block comment over three lines",
     {"a /* one", "two", "three */ b"},
     {{"Identifier:a", "Comment:/* one"}, {"Comment:two"}, {"Comment:three */", "Identifier:b"}},
     {rsComment, rsComment, rsNone}},
    {"empty line inside a comment keeps the range",
     {"/*", "", "*/x"},
     {{"Comment:/*"}, {}, {"Comment:*/", "Identifier:x"}},
     {rsComment, rsComment, rsNone}},
    {"string left open",
     {"x = 'abc", "def' y"},
     {{"Identifier:x", "Symbol:=", "String:'abc"}, {"String:def'", "Identifier:y"}},
     {rsString, rsNone}},
    {"quote opening the next line closes the string",
     {"'abc", "'b'"},
     {{"String:'abc"}, {"String:'", "Identifier:b", "String:'"}},
     {rsString, rsString}},
    {"string open over an empty line",
     {"'a", "", "b'"},
     {{"String:'a"}, {}, {"String:b'"}},
     {rsString, rsString, rsNone}},
    {"comment markers inside a string are text",
     {"'/* not'", "a"},
     {{"String:'/* not'"}, {"Identifier:a"}},
     {rsNone, rsNone}},
    {"a line comment does not carry over",
     {"-- /* x", "y"},
     {{"Comment:-- /* x"}, {"Identifier:y"}},
     {rsNone, rsNone}},
};

TEST(SqlScanner, RangeStateCarriesOverLines) {
    SqlSyntax& syntax = syntaxFor(sqlStandard);
    for (const MultiLineCase& c : kMultiLineCases) {
        SCOPED_TRACE(c.name);
        // The range is reset for each case but carried from line to line within it.
        std::uint8_t range = rsNone;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE(i);
            std::u16string line = u16(c.lines[i]);
            std::vector<SqlToken> tokens = ScanSqlLine(syntax, line, range);
            EXPECT_EQ(describe(line, tokens), c.tokens[i]);
            EXPECT_EQ(range, c.rangesAfter[i]);
            expectCoverage(line, tokens);
        }
    }
}

TEST(SqlScanner, UnclosedCommentAtTheTopColoursEverythingUntilClosed) {
    SqlSyntax& syntax = syntaxFor(sqlInterbase6);
    std::vector<std::u16string> lines{u"/* start"};
    for (int i = 0; i < 5000; ++i) lines.push_back(u"select a from t where b = 'x';");
    // Returns the number of tokens that are neither comment nor space, and records the range after
    // each line.
    auto scanAll = [&](std::vector<std::uint8_t>& ranges) {
        std::uint8_t range = rsNone;
        int nonComment = 0;
        ranges.clear();
        for (const std::u16string& line : lines) {
            for (const SqlToken& t : ScanSqlLine(syntax, line, range))
                if (t.kind != tkComment && t.kind != tkSpace) ++nonComment;
            ranges.push_back(range);
        }
        return nonComment;
    };
    std::vector<std::uint8_t> ranges;
    EXPECT_EQ(scanAll(ranges), 0);
    EXPECT_EQ(ranges.back(), rsComment);

    lines[0] = u"/* start */";
    // Each statement gives nine such tokens: select, a, from, t, where, b, =, 'x' and ;.
    EXPECT_EQ(scanAll(ranges), 5000 * 9);
    EXPECT_EQ(ranges.back(), rsNone);
}

TEST(SqlScanner, NonBmpCharactersKeepUtf16Columns) {
    SqlSyntax& syntax = syntaxFor(sqlInterbase6);
    std::u16string line = u16("a 😀 b '😀x' c");
    std::uint8_t range = rsNone;
    std::vector<SqlToken> tokens = ScanSqlLine(syntax, line, range);
    // The emoji outside quotes is a single Exception token two units long.
    EXPECT_EQ(describe(line, tokens),
              (std::vector<std::string>{"Identifier:a", "Exception:😀", "Identifier:b",
                                        "String:'😀x'", "Identifier:c"}));
    expectCoverage(line, tokens);
    // The emoji takes two UTF-16 columns, so "b" starts at column 5.
    EXPECT_EQ(tokens[4], (SqlToken{tkIdentifier, 5, 1}));
    // c is at 13: the second emoji takes 8..9 inside the string that runs from 7 to 11.
    EXPECT_EQ(tokens.back(), (SqlToken{tkIdentifier, 13, 1}));
}

TEST(SqlScanner, LoneSurrogateIsOneColumn) {
    // The high surrogate at 2 has no low surrogate after it.
    std::u16string line{u'a', u' ', char16_t(0xD83D), u'b'};
    std::uint8_t range = rsNone;
    std::vector<SqlToken> tokens = ScanSqlLine(syntaxFor(sqlStandard), line, range);
    EXPECT_EQ(tokens[2], (SqlToken{tkException, 2, 1}));
    EXPECT_EQ(tokens[3], (SqlToken{tkIdentifier, 3, 1}));
}

TEST(SqlScanner, EmbeddedNulAndLineBreaksDoNotStopTheLine) {
    std::u16string line{u'a', u'\0', u'b', u'\r', u'\n', u'c'};
    std::uint8_t range = rsNone;
    std::vector<SqlToken> tokens = ScanSqlLine(syntaxFor(sqlStandard), line, range);
    expectCoverage(line, tokens);
    // Only the identifiers show up, yet the coverage check passed, so NUL, CR and LF must have
    // come out as space tokens.
    EXPECT_EQ(describe(line, tokens),
              (std::vector<std::string>{"Identifier:a", "Identifier:b", "Identifier:c"}));
}

TEST(SqlScanner, HundredThousandCharacterLine) {
    SqlSyntax& syntax = syntaxFor(sqlInterbase6);
    std::u16string line;
    while (line.size() < 100000) line += u"select col_1, 'text' from tab where x = 12.5; ";
    std::uint8_t range = rsNone;
    std::vector<SqlToken> tokens = ScanSqlLine(syntax, line, range);
    expectCoverage(line, tokens);
    int keys = 0;
    for (const SqlToken& t : tokens) keys += t.kind == tkKey;
    int pieces = static_cast<int>(
        line.size() /
        std::u16string_view(u"select col_1, 'text' from tab where x = 12.5; ").size());
    EXPECT_EQ(keys, pieces * 3);
    EXPECT_EQ(range, rsNone);

    // One string or comment spanning the whole line stays one token.
    std::u16string open = u"/*" + std::u16string(100000, u'x');
    range = rsNone;
    tokens = ScanSqlLine(syntax, open, range);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].length, 100002);
    EXPECT_EQ(range, rsComment);
}

TEST(SqlScanner, DialectCharactersChangeBeforeTheKeywordsAreRebuilt) {
    // setDialect changes the character rules at once ("$" joins identifiers under Interbase6), but
    // the word list stays the standard one until RebuildKeywords.
    SqlSyntax syntax;  // sqlStandard words
    syntax.setDialect(sqlInterbase6);
    std::u16string line = u"a$b select";
    std::uint8_t range = rsNone;
    EXPECT_EQ(describe(line, ScanSqlLine(syntax, line, range)),
              (std::vector<std::string>{"Identifier:a$b", "Key:select"}));
    std::u16string type = u"varchar";
    // The range left by the previous line is reused here, and that line ended in rsNone.
    EXPECT_EQ(describe(type, ScanSqlLine(syntax, type, range)),
              (std::vector<std::string>{"Key:varchar"}));  // the standard list's word
}

}  // namespace
