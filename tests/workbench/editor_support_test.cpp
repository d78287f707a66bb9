// The SQL highlighter and completion popup of the editor tab in the main window, over a real
// fixture database: the tab paints in the dialect of its sql type, takes the names of its
// database when it is bound or changed, takes extra words from sys.ini, and offers a table's
// columns from the catalog after an alias and a dot.
#include "workbench/editor_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <fstream>

#include "foundation/globals.h"
#include "foundation/password_store.h"
#include "main_window_fixture.h"
#include "workbench/f_debug.h"
#include "workbench/sqledit/completion_popup.h"
#include "workbench/sqledit/sql_highlighter.h"

// Failures print texts, not UTF-16 units.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using testing_support::TempDatabase;

// The column order ID, NAME, CITY of customers is the order the completion popup is expected to
// list.
constexpr const char* kFixtureDdl =
    "create table customers (id integer not null primary key, name varchar(40), "
    "city varchar(40));"
    "create table orders (id integer not null primary key, customer_id integer, "
    "amount numeric(12,2))";

// Both databases are registered and then opened by double click, with "fix" opened last.
// ChangingTheDatabaseLoadsItsNames expects a new tab to start bound to "fix".
class EditorSupportTest : public testing_support::MainWindowFixture {
protected:
    TempDatabase fixture{kFixtureDdl};
    TempDatabase other{"create table only_table (id integer)"};
    TF_debug* tab = nullptr;

    void SetUp() override {
        registerDatabase("", "other", other.file(), EncipherPassword(other.password()), "Y");
        registerDatabase("", "fix", fixture.file(), EncipherPassword(fixture.password()), "Y");
        startWindow();
        doubleClick(databaseNode("other"));
        doubleClick(databaseNode("fix"));
    }
    // Globals are freed only after the main window fixture is torn down.
    void TearDown() override {
        MainWindowFixture::TearDown();
        FreeGlobals();
    }

    // Processing events after setting focus lets the new tab finish its pending setup before the
    // test goes on.
    void newTab() {
        child<QToolButton>("btn_new")->click();
        tab = dynamic_cast<TF_debug*>(window->activeEditorTab());
        ASSERT_NE(tab, nullptr);
        tab->editor()->setFocus();
        QApplication::processEvents();
    }
    TSynSQLSyn& highlighter() { return tab->editorSupport().highlighter(); }
    CompletionPopup& popup() { return tab->editorSupport().popup(); }
    TtkTokenKind kindOf(const char16_t* word) { return highlighter().KeywordKind(word); }

    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is emitted by hand to run the tab's handler.
    void chooseInBox(const char* boxName, const QString& text) {
        auto* box = child<QComboBox>(boxName);
        box->setCurrentIndex(box->findText(text));
        ASSERT_GE(box->currentIndex(), 0) << text.toStdString();
        emit box->activated(box->currentIndex());
    }

    // The colour painted at a column of the first line; invalid when painted without one.
    QColor paintedColour(int column) {
        // Only the first block's layout ranges are searched, and the first range that covers the
        // column and sets a foreground brush gives the answer.
        const QTextBlock block = tab->editor()->document()->firstBlock();
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (column >= r.start && column < r.start + r.length &&
                r.format.hasProperty(QTextFormat::ForegroundBrush))
                return r.format.foreground().color();
        return {};
    }
    QColor roleColour(AttributeRole role) {
        // An invalid colour results when the attribute's colour name does not convert to an RGB
        // value.
        const auto rgb = ColorNameToRgb(highlighter().attribute(role).foreground);
        return rgb ? QColor::fromRgb(QRgb(*rgb)) : QColor();
    }
    QStringList shownPlain() {
        QStringList plain;
        for (const ProposalEntry& e : popup().form()->shownEntries()) plain << e.plain;
        return plain;
    }
};

// In the text, "select" starts at column 0, "customers" at 17, "12" at 38 and the "--" comment at
// 41.
TEST_F(EditorSupportTest, ANewTabPaintsFirebirdWordsAndTheDatabaseTables) {
    struct WordCase {
        const char* word;
        int column;
        AttributeRole role;
    };
    newTab();
    EXPECT_EQ(highlighter().SQLDialect(), TSQLDialect::sqlInterbase6);
    tab->editor()->setPlainText("select name from customers where id = 12 -- note");
    const WordCase cases[] = {
        {"select", 0, AttributeRole::Key},
        {"customers", 17, AttributeRole::TableName},
        {"12", 38, AttributeRole::Number},
        {"-- note", 41, AttributeRole::Comment},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.word);
        ASSERT_TRUE(roleColour(c.role).isValid());
        EXPECT_EQ(paintedColour(c.column), roleColour(c.role));
    }
    EXPECT_NE(roleColour(AttributeRole::TableName), roleColour(AttributeRole::Identifier));
    EXPECT_EQ(kindOf(u"ORDERS"), tkTableName);
    EXPECT_EQ(kindOf(u"NEW"), tkTableName);
}

// Going from msserver to firebird and back checks that switching replaces the word lists rather
// than adding to them. nvarchar is a data type only in the MSSQL dialect.
TEST_F(EditorSupportTest, TheSqlTypeBoxSwitchesTheDialectAndItsWords) {
    struct TypeCase {
        const char* type;
        TSQLDialect dialect;
        TtkTokenKind nvarchar;
    };
    newTab();
    tab->editor()->setPlainText("nvarchar");
    const TypeCase cases[] = {
        {"msserver", TSQLDialect::sqlMSSQL2K, tkDatatype},
        {"firebird", TSQLDialect::sqlInterbase6, tkIdentifier},
        {"msserver", TSQLDialect::sqlMSSQL2K, tkDatatype},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        chooseInBox("cmb_sql_type", c.type);
        EXPECT_EQ(highlighter().SQLDialect(), c.dialect);
        EXPECT_EQ(kindOf(u"nvarchar"), c.nvarchar);
        const bool painted = paintedColour(0) == roleColour(AttributeRole::DataType);
        EXPECT_EQ(painted, c.nvarchar == tkDatatype);
        // The database's names are loaded again with the dialect's words.
        EXPECT_EQ(kindOf(u"CUSTOMERS"), tkTableName);
    }
}

// The new database's tables must become table names and the previous ones plain identifiers. The
// binding must change both in the tab and in its editor support.
TEST_F(EditorSupportTest, ChangingTheDatabaseLoadsItsNames) {
    newTab();
    ASSERT_EQ(tab->database(), FindDatabaseRec("fix"));
    chooseInBox("cmb_database", "other");
    EXPECT_EQ(tab->database(), FindDatabaseRec("other"));
    EXPECT_EQ(tab->editorSupport().database(), FindDatabaseRec("other"));
    EXPECT_EQ(kindOf(u"ONLY_TABLE"), tkTableName);
    EXPECT_EQ(kindOf(u"CUSTOMERS"), tkIdentifier);
    // The popup offers the new database's tables and no longer the previous one's.
    const QString tables = popup().lists().tableList.entries().join(",").toLower();
    EXPECT_TRUE(tables.contains("only_table")) << tables.toStdString();
    EXPECT_FALSE(tables.contains("customers")) << tables.toStdString();
}

// After the dot, the popup lists the alias's columns starting with ID. One Down key moves to NAME,
// and Return inserts it and closes the popup.
TEST_F(EditorSupportTest, ADotAfterAnAliasOffersTheTableColumnsFromTheCatalog) {
    newTab();
    QTest::keyClicks(tab->editor(), "select * from customers c where c.");
    ASSERT_TRUE(popup().isOpen());
    EXPECT_EQ(shownPlain().mid(0, 3), (QStringList{"ID", "NAME", "CITY"}));
    QTest::keyClick(tab->editor(), Qt::Key_Down);
    QTest::keyClick(tab->editor(), Qt::Key_Return);
    EXPECT_FALSE(popup().isOpen());
    EXPECT_EQ(tab->editor()->toPlainText(), "select * from customers c where c.NAME");
    EXPECT_TRUE(dialogs.messages.empty());
}

// The cache answers until the popup's refresh item asks past it.
TEST_F(EditorSupportTest, ARefreshRequestReadsTheCatalogAgain) {
    // The column added after the first read stays unseen until the request carries "rest=yes".
    newTab();
    ASSERT_TRUE(popup().OnGetObjectItems("ORDERS", tkTableName, "").contains("AMOUNT"));
    fixture.connection().executeDirect("alter table orders add placed date");
    EXPECT_FALSE(popup().OnGetObjectItems("ORDERS", tkTableName, "").contains("PLACED"));
    EXPECT_TRUE(popup().OnGetObjectItems("ORDERS", tkTableName, "rest=yes").contains("PLACED"));
}

// The file's section is named after the sql type and its key is the token kind's name. The words
// therefore count as keywords only in the firebird dialect and become identifiers after switching
// to msserver.
TEST_F(EditorSupportTest, ExtraWordsComeFromSysIni) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("sys.ini").toStdString();
    std::ofstream(path) << "[firebird]\n" << TokenKindName(tkKey) << "=velmorakw,another\n";
    OpenSysIni(path);
    newTab();
    EXPECT_EQ(kindOf(u"velmorakw"), tkKey);
    EXPECT_EQ(kindOf(u"another"), tkKey);
    chooseInBox("cmb_sql_type", "msserver");
    EXPECT_EQ(kindOf(u"velmorakw"), tkIdentifier);
}

// Only sql type 1 maps to MSSQL: both 0 and -1 give the Interbase 6 dialect.
TEST(DialectOfSqlType, ProgramsAreTransactSqlAndEverythingElseFirebird) {
    EXPECT_EQ(DialectOfSqlType(1), TSQLDialect::sqlMSSQL2K);
    EXPECT_EQ(DialectOfSqlType(0), TSQLDialect::sqlInterbase6);
    EXPECT_EQ(DialectOfSqlType(-1), TSQLDialect::sqlInterbase6);
}

}  // namespace
