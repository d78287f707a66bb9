// Alias resolution on its own, with the Firebird dialect's real keyword table: what a word before
// "." names when derived tables, procedure arguments and nested selects stand in the table list,
// and the same through a real editor and popup offscreen.
#include "workbench/sqledit/alias_resolver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "workbench/sqledit/completion_popup.h"
#include "workbench/sqledit/sql_highlighter.h"
#include "workbench/sqledit/sql_syntax.h"

// Failures print texts, not UTF-16 units.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

class AliasResolverTest : public ::testing::Test {
protected:
    AliasResolverTest() : kinds(syntax) {
        syntax.setDialect(TSQLDialect::sqlInterbase6);
        syntax.RebuildKeywords();
        syntax.setTableNames({"ORDERS", "LINES", "CUSTOMERS"});
        syntax.setProcedureNames({"P_CALC"});
    }

    // "." typed at the end of the last line; the word before it is the alias asked about.
    AliasResolution dotAfter(const QString& text) {
        const QStringList lines = text.split(u'\n');
        const QString& last = lines.back();
        int begin = int(last.size());
        while (begin > 0 && kinds.isIdentifierChar(last[begin - 1].unicode())) --begin;
        const TextPlace place{int(last.size()), int(lines.size()) - 1};
        return ResolveAliasTable(StringLines(lines), kinds, place, last.mid(begin), u'.');
    }

    SqlSyntax syntax;
    SyntaxWordKinds kinds;
};

struct DotCase {
    const char* text;
    const char* name;
    TtkTokenKind kind;
};

TEST_F(AliasResolverTest, WordsInsideBracketsAreNeitherTablesNorAliases) {
    const DotCase cases[] = {
        // A derived table using the same alias stands before the table that has it.
        {"select * from (select id from lines o) x, orders o where o", "orders", tkTableName},
        {"select * from (select id from lines o) o, orders x where x", "orders", tkTableName},
        {"select * from (select id from lines l) x join orders o on o", "orders", tkTableName},
        // A procedure's arguments lie between the procedure and its alias.
        {"select * from p_calc(1, 2, 'a') p where p", "p_calc", tkTableName},
        {"select * from p_calc(1, (2), a) p where p", "p_calc", tkTableName},
        {"select * from orders o, p_calc(o.id, 'o') p where o", "orders", tkTableName},
        {"select * from p_calc(1,\n  2, 'a') p\nwhere p", "p_calc", tkTableName},
        // What resolved before still does.
        {"select * from orders o, customers c where c", "customers", tkTableName},
        {"select * from orders o where exists (select 1 from lines l where o", "orders",
         tkTableName},
        {"select * from orders o where exists (select 1 from lines o where o", "lines",
         tkTableName},
    };
    for (const DotCase& c : cases) {
        SCOPED_TRACE(c.text);
        const AliasResolution found = dotAfter(QString::fromUtf8(c.text));
        EXPECT_EQ(found.name, QString::fromUtf8(c.name));
        EXPECT_EQ(found.kind, c.kind);
    }
}

// Typing a letter after "where" offers the first table of the list, which a derived table's
// own tables never are.
TEST_F(AliasResolverTest, TheFirstTableOfTheListIsNotInsideBrackets) {
    const QString line = "select * from (select id from lines) x, orders where ";
    const AliasResolution found = ResolveAliasTable(StringLines({line}), kinds,
                                                    {int(line.size()), 0}, QString(), u'i');
    EXPECT_EQ(found.name, "orders");
}

// The popup over a real editor asks its host for the table the resolution found.
TEST(AliasResolverPopupTest, TypedDotOffersTheTableOutsideTheBrackets) {
    QPlainTextEdit editor;
    TSynSQLSyn highlighter{&editor};
    highlighter.setSQLDialect(TSQLDialect::sqlInterbase6);
    highlighter.RebuildKeywords();
    highlighter.setTableNames({"ORDERS", "LINES"});
    highlighter.setProcedureNames({"P_CALC"});
    CompletionPopup popup;
    popup.setSyntax(&highlighter.syntax());
    popup.setEditor(&editor);
    FillListsFromHighlighter(popup.lists(), &highlighter);
    QStringList asked;
    popup.OnGetObjectItems = [&asked](const QString& name, TtkTokenKind, const QString&) {
        asked << name;
        return QStringLiteral("ID\\column{}\\color{clTeal}\\HINT{INTEGER}");
    };
    editor.resize(500, 300);
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    QApplication::processEvents();

    struct TypedCase {
        const char* text;
        const char* asked;
    };
    const TypedCase cases[] = {
        {"select * from (select id from lines o) x, orders o where o.", "orders"},
        {"select * from p_calc(1, 2, 'a') p where p.", "p_calc"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.text);
        editor.clear();
        asked.clear();
        QTest::keyClicks(&editor, QString::fromUtf8(c.text));
        ASSERT_TRUE(popup.isOpen());
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.back(), QString::fromUtf8(c.asked));
        EXPECT_EQ(popup.form()->title(), QString::fromUtf8(c.asked));
        QTest::keyClick(&editor, Qt::Key_Escape);
    }
}

}  // namespace
