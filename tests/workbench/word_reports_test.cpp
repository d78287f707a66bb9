// Word reports: the identifier and variable words that edits add and remove, kept as counts
// in the completion's variable list.
#include "workbench/sqledit/word_reports.h"

#include <gtest/gtest.h>

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <map>

#include "workbench/sqledit/completion_lists.h"
#include "workbench/sqledit/sql_syntax.h"

namespace {

// Flattens a SortedEntryList into a word-to-count map, so a test compares each word's count
// without depending on the list's order.
std::map<QString, int> counts(const SortedEntryList& list) {
    std::map<QString, int> out;
    for (int i = 0; i < list.count(); ++i) out[list.at(i)] = list.countAt(i);
    return out;
}

// The reports of a text, kept in the lists the popup would keep.
struct Reported {
    SqlSyntax syntax;
    CompletionLists lists;
    WordReports reports;

    // The two lambdas forward every added or removed word, with its count n, into the completion
    // lists. The syntax and lists members are declared before reports, so they already exist when
    // reports is built. The dialect is set and the keywords rebuilt before any text is reported.
    explicit Reported(TSQLDialect dialect)
        : reports(
              syntax, [this](const QString& w, int, int n) { lists.ParamWordAdded(w, &syntax, n); },
              [this](const QString& w, int, int n) { lists.ParamWordRemoved(w, &syntax, n); }) {
        syntax.setDialect(dialect);
        syntax.RebuildKeywords();
    }
};

TEST(WordReports, TypingAndDeletingAVariable) {
    Reported r(TSQLDialect::sqlMSSQL2K);
    // Of the words on the first line, only the variable @total reaches paramList, once. The empty
    // second line adds nothing.
    r.reports.reset({u"declare @total int", u""});
    EXPECT_EQ(counts(r.lists.paramList), (std::map<QString, int>{{"@total", 1}}));
    r.reports.replaceLines(1, 1, {u"set @total = @total + @n"});
    EXPECT_EQ(counts(r.lists.paramList), (std::map<QString, int>{{"@n", 1}, {"@total", 3}}));
    r.reports.replaceLines(1, 1, {u"set @total = 1"});
    // @n drops out when its only use goes, and @total falls to 1 + 1 = 2.
    EXPECT_EQ(counts(r.lists.paramList), (std::map<QString, int>{{"@total", 2}}));
    r.reports.replaceLines(0, 1, {});
    EXPECT_EQ(counts(r.lists.paramList), (std::map<QString, int>{{"@total", 1}}));
    // Replacing the only line keeps the line count at 1 and leaves no variables.
    r.reports.replaceLines(0, 1, {u"set x = 1"});
    EXPECT_TRUE(r.lists.paramList.entries().isEmpty());
    EXPECT_EQ(r.reports.lineCount(), 1);
}

TEST(WordReports, FirebirdTakesDollarWordsOnly) {
    Reported r(TSQLDialect::sqlInterbase6);
    // Under this dialect @total is not taken. 'y$' sits in a string and z$ in a comment, so x$
    // alone counts.
    r.reports.reset({u"select @total, x$, 'y$' from t -- z$"});
    EXPECT_EQ(counts(r.lists.paramList), (std::map<QString, int>{{"x$", 1}}));
}

TEST(WordReports, OpeningACommentRemovesTheWordsBelow) {
    Reported r(TSQLDialect::sqlMSSQL2K);
    r.reports.reset({u"@a", u"@b", u"@c */ @d", u"@e"});
    EXPECT_EQ(r.lists.paramList.count(), 5);
    r.reports.replaceLines(0, 1, {u"/* @a"});
    EXPECT_EQ(counts(r.lists.paramList), (std::map<QString, int>{{"@d", 1}, {"@e", 1}}));
    r.reports.replaceLines(0, 1, {u"@a"});
    EXPECT_EQ(r.lists.paramList.count(), 5);
    // Inserting lines inside the comment-free text shifts nothing else.
    r.reports.replaceLines(1, 0, {u"@x", u"@x"});
    EXPECT_EQ(counts(r.lists.paramList)["@x"], 2);
    EXPECT_EQ(r.reports.lineCount(), 6);
}

TEST(WordReports, UnchangedLinesReportNothing) {
    int reports = 0;
    SqlSyntax syntax;
    // Every report of either kind is counted, whatever its word.
    WordReports words(
        syntax, [&](const QString&, int, int) { ++reports; },
        [&](const QString&, int, int) { ++reports; });
    words.reset({u"a b", u"c"});
    // Three reports, one each for a, b and c.
    EXPECT_EQ(reports, 3);
    words.replaceLines(0, 2, {u"a b", u"c"});
    // Identical text and reordered words give no reports, so only changes in a line's word counts
    // are reported.
    words.replaceLines(0, 1, {u"b a"});  // same words, other order
    EXPECT_EQ(reports, 3);
}

TEST(DocumentWordReports, FollowsEditsOfTheDocument) {
    SqlSyntax syntax;
    syntax.setDialect(TSQLDialect::sqlMSSQL2K);
    syntax.RebuildKeywords();
    CompletionLists lists;
    QTextDocument document("declare @total int\nselect @total");
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));  // as in an editor
    new DocumentWordReports(
        &document, syntax,
        [&](const QString& w, int, int n) { lists.ParamWordAdded(w, &syntax, n); },
        [&](const QString& w, int, int n) { lists.ParamWordRemoved(w, &syntax, n); });
    // The text already in the document is reported when the object is built.
    EXPECT_EQ(counts(lists.paramList), (std::map<QString, int>{{"@total", 2}}));

    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("\nset @n = @total\nprint @n");
    EXPECT_EQ(counts(lists.paramList), (std::map<QString, int>{{"@n", 2}, {"@total", 3}}));

    // Select from the middle of line 1 to the middle of line 3 and type over it.
    cursor.setPosition(document.findBlockByNumber(1).position() + 7);
    cursor.setPosition(document.findBlockByNumber(3).position() + 6, QTextCursor::KeepAnchor);
    cursor.insertText("@m");
    EXPECT_EQ(document.toPlainText(), "declare @total int\nselect @m@n");
    EXPECT_EQ(counts(lists.paramList), (std::map<QString, int>{{"@m@n", 1}, {"@total", 1}}));

    // An undo is followed like any other edit, bringing back the earlier counts.
    document.undo();
    EXPECT_EQ(counts(lists.paramList), (std::map<QString, int>{{"@n", 2}, {"@total", 3}}));
    document.setPlainText("");
    EXPECT_TRUE(lists.paramList.entries().isEmpty());
}

}  // namespace
