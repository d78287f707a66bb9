// The highlighter on a document: block states carry the range, formats follow the palette,
// edits that open or close a comment repaint the lines below, and skipped extra words are
// reported through the dialog service.
#include "workbench/sqledit/sql_highlighter.h"

#include <gtest/gtest.h>

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "recording_dialogs.h"
#include "workbench/sqledit/sql_scanner.h"

namespace {

// The format painted at a column of a block, or an empty format.
QTextCharFormat formatAt(const QTextBlock& block, int column) {
    // Reads the ranges the highlighter set on the block's layout, and the first range that holds
    // the column wins.
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (column >= r.start && column < r.start + r.length) return r.format;
    return {};
}

// The optional is dereferenced unchecked, so only names that resolve may be passed.
QColor colorOf(const char* name) { return QColor::fromRgb(*ColorNameToRgb(name)); }

// Columns on the first line: 0 is "select", 8 is inside 'a', 16 is "T1" and 20 is in the "--"
// comment. On the second line, column 10 is "12".
TEST(TSynSQLSyn, PaintsTokensWithThePalette) {
    QTextDocument document("select 'a' from T1 -- note\nwhere x = 12");
    TSynSQLSyn highlighter(&document);
    highlighter.setSQLDialect(TSQLDialect::sqlInterbase6);
    highlighter.RebuildKeywords();
    // The table names are set after the keywords have been rebuilt for the dialect.
    highlighter.setTableNames({"T1"});
    QTextBlock first = document.firstBlock();
    struct Case {
        int column;
        const char* color;
        bool bold;
        bool italic;
    };
    const Case cases[] = {{0, "clNavy", true, false},
                          {8, "clBlue", false, false},
                          {16, "clMaroon", false, false},
                          {20, "clGreen", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        QTextCharFormat f = formatAt(first, c.column);
        EXPECT_EQ(f.foreground().color(), colorOf(c.color));
        EXPECT_EQ(f.fontWeight() == QFont::Bold, c.bold);
        EXPECT_EQ(f.fontItalic(), c.italic);
    }
    EXPECT_EQ(formatAt(first.next(), 10).foreground().color(), colorOf("clTeal"));  // 12
}

TEST(TSynSQLSyn, BlockStatesFollowCommentsAcrossEdits) {
    QString text = "/* header\n";
    // The text ends with "\n", so the last block is empty and the one before it is the 2000th
    // statement.
    for (int i = 0; i < 2000; ++i) text += "select a from t;\n";
    QTextDocument document(text);
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));  // as in an editor
    TSynSQLSyn highlighter(&document);
    highlighter.rehighlight();
    QTextBlock last = document.lastBlock().previous();
    EXPECT_EQ(document.firstBlock().userState(), rsComment);
    EXPECT_EQ(last.userState(), rsComment);
    EXPECT_EQ(formatAt(last, 0).foreground().color(), colorOf("clGreen"));

    QTextCursor cursor(document.firstBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    // Closing the comment on the first line has to repaint all the blocks below it: the last
    // statement turns back to rsNone and to the keyword colour.
    cursor.insertText(" */");
    last = document.lastBlock().previous();
    EXPECT_EQ(document.firstBlock().userState(), rsNone);
    EXPECT_EQ(last.userState(), rsNone);
    EXPECT_EQ(formatAt(last, 0).foreground().color(), colorOf("clNavy"));

    // Opening a string in the middle carries it to the next line only.
    QTextBlock middle = document.findBlockByNumber(1000);
    // A quote inserted at column 0 of block 1000 opens a string in that block, so the state it
    // hands on changes and block 1001 is repainted as well.
    QTextCursor(middle).insertText("'");
    EXPECT_EQ(document.findBlockByNumber(1000).userState(), rsString);
    EXPECT_EQ(document.findBlockByNumber(1001).userState(), rsString);
    EXPECT_EQ(formatAt(document.findBlockByNumber(1001), 0).foreground().color(),
              colorOf("clBlue"));
}

TEST(TSynSQLSyn, DialectChangeRepaintsWithTheNewCharacters) {
    QTextDocument document("#tmp");
    TSynSQLSyn highlighter(&document);
    highlighter.setSQLDialect(TSQLDialect::sqlMySQL);
    // Under MySQL, "#" starts a comment, so column 2 is green.
    EXPECT_EQ(formatAt(document.firstBlock(), 2).foreground().color(), colorOf("clGreen"));
    // Under MSSQL2K, "#" is not a comment and "tmp" is a plain identifier with no colour set, so
    // the dialect change alone repaints the block, with no rehighlight call.
    highlighter.setSQLDialect(TSQLDialect::sqlMSSQL2K);
    EXPECT_FALSE(formatAt(document.firstBlock(), 2).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(TSynSQLSyn, AssignCopiesAttributesAndDialectButNotTheWords) {
    TSynSQLSyn source;
    source.setSQLDialect(TSQLDialect::sqlInterbase6);
    source.RebuildKeywords();
    source.setTableNames({"ORDERS"});
    TokenAttribute key = source.attribute(AttributeRole::Key);
    key.foreground = "clMaroon";
    key.bold = false;
    key.italic = true;
    source.setAttribute(AttributeRole::Key, key);

    QTextDocument document("select a$b from orders");
    TSynSQLSyn target(&document);
    target.rehighlight();
    // Before Assign, under the default dialect, the "$" at column 8 is a token of its own, painted
    // red.
    ASSERT_EQ(formatAt(document.firstBlock(), 8).foreground().color(), colorOf("clRed"));
    // The attributes and the dialect are copied. The keyword table and the table names are not.
    target.Assign(source);

    EXPECT_EQ(target.SQLDialect(), TSQLDialect::sqlInterbase6);
    for (int r = 0; r < kAttributeCount; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(target.attribute(AttributeRole(r)), source.attribute(AttributeRole(r)));
    }
    // The standard table stays until a rebuild: it has no data types, and no object names.
    EXPECT_EQ(target.KeywordKind(u"varchar"), tkKey);
    EXPECT_EQ(target.KeywordKind(u"orders"), tkIdentifier);
    EXPECT_TRUE(target.syntax().TableNames().isEmpty());
    // The text is painted again with the new key attribute and the new dialect's characters.
    const QTextBlock block = document.firstBlock();
    const QTextCharFormat select = formatAt(block, 0);
    EXPECT_EQ(select.foreground().color(), colorOf("clMaroon"));
    EXPECT_TRUE(select.fontItalic());
    EXPECT_NE(select.fontWeight(), QFont::Bold);
    // Under Interbase6 rules, "a$b" is one identifier, which has no foreground set.
    EXPECT_FALSE(formatAt(block, 8).hasProperty(QTextFormat::ForegroundBrush));  // "a$b" one word

    target.RebuildKeywords();
    // After the rebuild, the dialect's own list makes "varchar" a data type.
    EXPECT_EQ(target.KeywordKind(u"varchar"), tkDatatype);
}

TEST(TSynSQLSyn, RebuildShowsSkippedWordsInOneWarning) {
    // The recorder takes the messages the highlighter sends through the dialog service while it is
    // alive.
    RecordingDialogs dialogs;
    TSynSQLSyn highlighter;
    highlighter.setSQLDialect(TSQLDialect::sqlInterbase6);
    // The callback returns comma-separated words only for "firebird" and receives Interbase6 under
    // that name, as the warning below shows.
    highlighter.setOnGetExtraKeywords([](const std::string& dialect, const std::string& kind) {
        if (dialect != "firebird") return std::string();
        if (kind == "Key") return std::string("select,merge_into,FROM");
        if (kind == "Function") return std::string("my_fn");
        return std::string();
    });
    highlighter.RebuildKeywords();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Warning);
    // Both duplicates are listed in a single warning, in the order given and joined with "\n".
    // "FROM" is reported in lower case.
    EXPECT_EQ(dialogs.messages[0].text,
              "Keyword \"select\" already in list\nKeyword \"from\" already in list");
    EXPECT_EQ(highlighter.KeywordKind(u"merge_into"), tkKey);
    EXPECT_EQ(highlighter.KeywordKind(u"my_fn"), tkFunction);
    // Words from the built-in list survive adding extra words.
    EXPECT_EQ(highlighter.KeywordKind(u"rdb$database"), tkTableName);

    dialogs.messages.clear();
    // With no callback, a rebuild finds no extra words and so shows no warning.
    highlighter.setOnGetExtraKeywords(nullptr);
    highlighter.RebuildKeywords();
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(TSynSQLSyn, AttributesAndTheirRoles) {
    TSynSQLSyn highlighter;
    // Procedures and functions share the "Function" attribute, and unknown tokens use
    // "Identifier".
    const std::pair<TtkTokenKind, const char*> kinds[] = {
        {tkComment, "Comment"},
        {tkProcedure, "Function"},
        {tkFunction, "Function"},
        {tkKey, "ReservedWord"},
        {tkUnknown, "Identifier"},
        {tkTableName, "TableName"},
        {tkConditionalComment, "ConditionalComment"},
        {tkPLSQL, "PLSQL-ReservedWord"}};
    for (auto [kind, storage] : kinds) {
        ASSERT_NE(highlighter.tokenAttribute(kind), nullptr) << storage;
        EXPECT_EQ(highlighter.tokenAttribute(kind)->storageName, storage);
    }
    // These kinds have no attribute at all.
    for (TtkTokenKind none : {tkEvent, tkInclude, tkNull, tkNonReserved, tkPreprocessor})
        EXPECT_EQ(highlighter.tokenAttribute(none), nullptr) << int(none);
    EXPECT_EQ(highlighter.attribute(AttributeRole::SQLPlus).displayName, "SQL*Plus Command");
}

TEST(ColorNames, NamedAndHexColours) {
    // Named colours are matched without regard to case.
    EXPECT_EQ(ColorNameToRgb("clTeal"), 0x008080u);
    EXPECT_EQ(ColorNameToRgb("CLNAVY"), 0x000080u);
    // The results are in the 0xRRGGBB form that QColor::fromRgb is given above.
    EXPECT_EQ(ColorNameToRgb("$000000FF"), 0xFF0000u);  // blue, green, red from the left
    EXPECT_EQ(ColorNameToRgb("$FF0000"), 0x0000FFu);
    // An empty string, a bare "$", a non-hex digit and an unknown name each give no value.
    EXPECT_EQ(ColorNameToRgb(""), std::nullopt);
    EXPECT_EQ(ColorNameToRgb("$"), std::nullopt);
    EXPECT_EQ(ColorNameToRgb("$12G"), std::nullopt);
    EXPECT_EQ(ColorNameToRgb("clNoSuch"), std::nullopt);
}

}  // namespace
