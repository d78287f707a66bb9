// Scripts and programs run from an editor tab's "执行" as the user runs them: texts with
// nothing to run, a long script, and files of every encoding, through the tab's message page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <fstream>

#include "main_window_fixture.h"
#include "platform/fb/query.h"
#include "workbench/f_debug.h"
#include "workbench/qt_text.h"

namespace {

using testing_support::MainWindowFixture;
using testing_support::TempDatabase;

std::string insertScript(int statements) {
    std::string script;
    for (int i = 1; i <= statements; ++i)
        script += "insert into t values (" + std::to_string(i) + ");\n";
    return script;
}

class EditorTabRunTest : public MainWindowFixture {
protected:
    TempDatabase target{"create table t (a integer)"};

    void SetUp() override {
        registerDatabase("", "target", target.file(), "", "Y");
        startWindow();
        doubleClick(databaseNode("target"));
        ASSERT_TRUE(FindDatabaseRec("target")->connection.connected());
    }

    int rowsOfT() {
        fb::Query count(&target.connection(), "select count(*) from t");
        return std::stoi(count.open().rows.at(0).at(0).toText());
    }
};

TEST_F(EditorTabRunTest, ScriptsWithNothingToRunAndALongScript) {
    const struct {
        const char* what;
        std::string script;
        QString memo;
        int rows;
    } cases[] = {
        {"empty", "", "执行成功!", 0},
        {"blanks only", " \n\t\n", "执行成功!", 0},
        {"comments only", "-- a;\n/* b; c */\n-- d", "执行成功!", 0},
        {"ten thousand statements", insertScript(10000), "影响行数:1", 10000},
    };
    child<QToolButton>("btn_new")->click();
    auto* tab = dynamic_cast<TF_debug*>(window->activeEditorTab());
    ASSERT_NE(tab, nullptr);
    auto* memo = tab->findChild<QPlainTextEdit*>("mem_message");
    ASSERT_NE(memo, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.run("delete from t");
        tab->editor()->setPlainText(QString::fromStdString(c.script));
        child<QToolButton>("btn_run")->click();
        EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
        EXPECT_EQ(memo->toPlainText(), c.memo);
        EXPECT_EQ(tab->resultPageCount(), 0);
        EXPECT_FALSE(tab->running());
        EXPECT_TRUE(child<QToolButton>("btn_run")->isEnabled());
        EXPECT_FALSE(FindDatabaseRec("target")->connection.inTransaction());
        EXPECT_EQ(rowsOfT(), c.rows);
    }
}

// A result page keeps a long text's column within a third of the page, and shows the first
// line of a text of several lines. The window is saved when VELMORA_SCREENSHOT_DIR is set.
TEST_F(EditorTabRunTest, AResultPageFitsLongAndMultiLineTexts) {
    window->resize(1200, 800);
    child<QToolButton>("btn_new")->click();
    auto* tab = dynamic_cast<TF_debug*>(window->activeEditorTab());
    ASSERT_NE(tab, nullptr);
    tab->editor()->setPlainText(
        "select cast(lpad('', 8000, 'x') as varchar(8000)) as wide, "
        "'one' || ascii_char(10) || 'two' as lines, 1 as n from rdb$database");
    child<QToolButton>("btn_run")->click();
    ASSERT_EQ(tab->resultPageCount(), 1);
    auto* pages = tab->findChild<QTabWidget*>("pgc_bottom");
    auto* grid = qobject_cast<QTableView*>(pages->currentWidget());
    ASSERT_NE(grid, nullptr);
    const int third = pages->width() / 3;
    EXPECT_GT(third, 200);
    EXPECT_LE(grid->horizontalHeader()->sectionSize(0), third);
    EXPECT_LT(grid->horizontalHeader()->sectionSize(2), third);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "one");
    const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    EXPECT_TRUE(window->grab().save(
        QDir(QString::fromLocal8Bit(folder)).filePath("result_page_long_text.png")));
}

// A row that a statement gives back shows on a result page of the tab, numbered with the
// selects' pages in the order the script ran them.
TEST_F(EditorTabRunTest, ReturnedRowsShowOnResultPagesBesideSelects) {
    child<QToolButton>("btn_new")->click();
    auto* tab = dynamic_cast<TF_debug*>(window->activeEditorTab());
    ASSERT_NE(tab, nullptr);
    tab->editor()->setPlainText(
        "insert into t values (4) returning a, a * 2 as \"Twice\";\r\n"
        "SET TERM !! ;\n"
        "create procedure half (n int) returns (h int, r int) as\n"
        "begin h = n / 2; r = n - h * 2; end !!\n"
        "SET TERM ; !!\n"
        "select a from t;\n"
        "execute procedure half 7;\n"
        "update t set a = 5 where a = 4;\n");
    child<QToolButton>("btn_run")->click();
    EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
    EXPECT_EQ(tab->findChild<QPlainTextEdit*>("mem_message")->toPlainText(),
              QStringLiteral("影响行数:1"));
    auto* pages = tab->findChild<QTabWidget*>("pgc_bottom");
    QStringList shown;
    for (int i = 0; i < pages->count(); ++i) {
        auto* grid = qobject_cast<QTableView*>(pages->widget(i));
        if (!grid || grid->objectName() != "dgrid_result") continue;
        QStringList cells;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            cells << grid->model()->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                cells << grid->model()->index(r, c).data().toString();
        shown << pages->tabText(i) + ": " + cells.join(' ');
    }
    EXPECT_EQ(shown, (QStringList{"数据1: A Twice 4 8", "数据2: A 4", "数据3: H R 3 1"}));
    EXPECT_EQ(rowsOfT(), 1);
}

// Pages made in a batch show when the run ends, also when a statement fails after them: the
// rows returned so far keep their pages, the memo names the failed statement, and the page
// control and its tabs are shown and painted again.
TEST_F(EditorTabRunTest, ManyReturnedRowsShowOnPagesAfterTheRunEndsOrFails) {
    child<QToolButton>("btn_new")->click();
    auto* tab = dynamic_cast<TF_debug*>(window->activeEditorTab());
    ASSERT_NE(tab, nullptr);
    auto* pages = tab->findChild<QTabWidget*>("pgc_bottom");
    auto* tabs = pages->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    std::string script;
    for (int i = 1; i <= 200; ++i)
        script += "insert into t values (" + std::to_string(i) + ") returning a;\n";
    const struct {
        const char* what;
        std::string tail;
        int pages;
        QString current;  // the caption of the page in front
    } cases[] = {
        {"all run", "", 200, QStringLiteral("数据200")},
        {"the last fails", "insert into missing values (1);\n", 200, QStringLiteral("消息")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.run("delete from t");
        tab->editor()->setPlainText(QString::fromStdString(script + c.tail));
        child<QToolButton>("btn_run")->click();
        EXPECT_EQ(tab->resultPageCount(), c.pages);
        EXPECT_EQ(pages->tabText(pages->currentIndex()), c.current);
        EXPECT_EQ(pages->tabText(pages->count() - 1), QStringLiteral("数据200"));
        EXPECT_TRUE(pages->updatesEnabled());
        EXPECT_TRUE(tabs->isVisible());
        EXPECT_TRUE(pages->currentWidget()->isVisible());
        // Once laid out, the tabs stand beside the page, not over it.
        QCoreApplication::processEvents();
        EXPECT_GT(tabs->width(), 0);
        EXPECT_GT(tabs->height(), 0);
        QWidget* page = pages->currentWidget();
        const QRect pageArea(page->mapTo(pages, QPoint(0, 0)), page->size());
        EXPECT_FALSE(tabs->geometry().intersects(pageArea));
    }
    EXPECT_TRUE(tab->findChild<QPlainTextEdit*>("mem_message")
                    ->toPlainText()
                    .startsWith("insert into missing values (1)\n\n"));
    EXPECT_EQ(rowsOfT(), 0);
    // Clearing them for the next run leaves the tab's own pages.
    tab->editor()->setPlainText("select a from t;");
    child<QToolButton>("btn_run")->click();
    EXPECT_EQ(tab->resultPageCount(), 1);
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("数据1"));
    EXPECT_TRUE(pages->updatesEnabled());
    EXPECT_TRUE(tabs->isVisible());
}

// What the user types right after "新建" lands in the new tab's editor.
TEST_F(EditorTabRunTest, ANewTabTakesTheKeyboard) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    click(databaseNode("target"));
    QTest::mouseClick(child<QToolButton>("btn_new"), Qt::LeftButton);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), "select 1");
    // A new tab's program has no source yet: the text is what was typed.
    EXPECT_EQ(window->activeEditorTab()->editor()->toPlainText(), QStringLiteral("select 1"));
}

// A file as it is written on disk; its text's only word outside ASCII is 主库.
struct FileKind {
    const char* name;
    bool mark;
    bool gb18030;
    bool crlf;
};

const FileKind kFileKinds[] = {
    {"UTF-8", false, false, false},
    {"UTF-8 with a byte order mark", true, false, false},
    {"GB18030", false, true, false},
    {"CR LF", false, false, true},
    {"byte order mark and CR LF", true, false, true},
    {"GB18030 and CR LF", false, true, true},
};

std::string withBreaks(std::string text, bool crlf) {
    if (!crlf) return text;
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 2))
        text.insert(i, "\r");
    return text;
}

std::string fileBytes(const FileKind& kind, const std::string& text) {
    std::string bytes = withBreaks(text, kind.crlf);
    const std::string word = "主库";
    if (kind.gb18030)
        for (std::size_t i = bytes.find(word); i != std::string::npos; i = bytes.find(word, i))
            bytes.replace(i, word.size(), "\xD6\xF7\xBF\xE2");
    return (kind.mark ? "\xEF\xBB\xBF" : "") + bytes;
}

class FileTabRunTest : public MainWindowFixture {
protected:
    TempDatabase target{
        "create table p_object (obj_name varchar(100) not null primary key, "
        "data blob sub_type text character set utf8, flag varchar(20));"
        "create table t (v varchar(20) character set utf8)"};

    void SetUp() override { startOnTarget(target.file()); }

    // The file opened through "打开" into a tab of the sql type.
    TF_debug* openFile(const std::string& bytes, int sqlType) {
        static int files = 0;
        const std::string path =
            testing_support::runDirectory() + "/file_" + std::to_string(++files) + ".sql";
        std::ofstream(path, std::ios::binary) << bytes;
        window->OpenEditorTab("", "", path, 0, 0);
        auto* type = child<QComboBox>("cmb_sql_type");
        type->setCurrentIndex(sqlType);
        emit type->activated(sqlType);
        return dynamic_cast<TF_debug*>(window->activeEditorTab());
    }
    // A tab of "新建" holding the text, as if it had been typed.
    TF_debug* newTab(int sqlType, const std::string& text) {
        child<QToolButton>("btn_new")->click();
        auto* type = child<QComboBox>("cmb_sql_type");
        type->setCurrentIndex(sqlType);
        emit type->activated(sqlType);
        auto* tab = dynamic_cast<TF_debug*>(window->activeEditorTab());
        if (tab) tab->editor()->setPlainText(toQString(text));
        return tab;
    }
    void pressRun() {
        dialogs.messages.clear();
        child<QToolButton>("btn_run")->click();
        EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
    }
    static void typeAtTheEnd(TF_debug& tab, const QString& text) {
        QTextCursor end(tab.editor()->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
    }
    // Alt+drag from the column of the first line to past the end of the longest line.
    static void selectColumnBlock(CodeEditor& editor, int firstLine, int lastLine, int column) {
        auto pointAt = [&](int line, int at) {
            const QTextBlock block = editor.document()->findBlockByNumber(line - 1);
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + std::min(at, block.length() - 1));
            const QRect rect = editor.cursorRect(cursor);
            return QPoint(rect.left(), rect.center().y());
        };
        int right = 0;
        for (int line = firstLine; line <= lastLine; ++line)
            right = std::max(right, pointAt(line, 1 << 20).x() + 1);
        QWidget* viewport = editor.viewport();
        const QPoint from = pointAt(firstLine, column);
        const QPoint to(right, pointAt(lastLine, 0).y());
        QTest::mousePress(viewport, Qt::LeftButton, Qt::AltModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::AltModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::AltModifier, to);
    }
    std::vector<std::string> query(const std::string& sql) {
        fb::Query select(&target.connection(), sql);
        std::vector<std::string> values;
        for (const auto& row : select.open().rows) values.push_back(row.at(0).toText());
        return values;
    }
};

// "执行" runs the text the editor shows, whatever bytes its file holds: the value arrives as
// the same literal does through SQL, unchanged and after an edit, as a script and a program.
TEST_F(FileTabRunTest, AFileRunsAsItsShownTextInEveryEncoding) {
    target.run("insert into t (v) values ('主库')");
    const std::vector<std::string> literal = query("select v from t");
    ASSERT_EQ(literal.size(), 1u);
    const struct {
        int sqlType;
        const char* text;
    } runs[] = {
        {0, "-- 主库\ninsert into t (v) values ('主库');\n"},
        {1, "insert into t (v) values ('主库')\n"},
    };
    for (const FileKind& kind : kFileKinds) {
        for (const auto& r : runs) {
            SCOPED_TRACE(std::string(kind.name) + ", sql type " + std::to_string(r.sqlType));
            target.run("delete from t");
            TF_debug* tab = openFile(fileBytes(kind, r.text), r.sqlType);
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->editor()->toPlainText(), toQString(r.text));
            pressRun();
            typeAtTheEnd(*tab, QStringLiteral("-- 改\n"));
            pressRun();
            EXPECT_EQ(query("select v from t"), std::vector<std::string>(2, literal.front()));
            EXPECT_TRUE(window->CloseEditorTab(tab));
        }
    }
}

// A function or procedure goes into p_object as the text shown, in UTF-8 with the file's line
// breaks, never with its byte order mark or GB18030 bytes; saving keeps the file's own bytes.
TEST_F(FileTabRunTest, AProcedureFromAFileIsStoredAsItsShownText) {
    const std::string text = "create procedure keep as\nprint '主库'\n";
    const std::string edited = text + "-- 改\n";
    for (const FileKind& kind : kFileKinds) {
        SCOPED_TRACE(kind.name);
        target.run("delete from p_object");
        const std::string bytes = fileBytes(kind, text);
        TF_debug* tab = openFile(bytes, 1);
        ASSERT_NE(tab, nullptr);
        pressRun();
        EXPECT_EQ(query("select data from p_object"),
                  std::vector<std::string>{withBreaks(text, kind.crlf)});
        EXPECT_EQ(tab->savedText(), bytes);
        target.run("delete from p_object");
        typeAtTheEnd(*tab, QStringLiteral("-- 改\n"));
        pressRun();
        EXPECT_EQ(query("select data from p_object"),
                  std::vector<std::string>{withBreaks(edited, kind.crlf)});
        EXPECT_TRUE(window->CloseEditorTab(tab));
    }
}

// A column block that Alt+drag selects runs as a selection does: each line's part, joined by
// line breaks, is the script (split, SET TERM inside it recognised) or the program.
TEST_F(FileTabRunTest, AColumnBlockRunsAsTheSelection) {
    const struct {
        const char* what;
        int sqlType;
        int firstLine, lastLine, column;  // the block: 1-based lines, from the 0-based column
        const char* rows;                 // of t afterwards, joined by "|"
        int resultPages;
        const char* memoStart;
        const char* text;
    } cases[] = {
        {"the first of two selects", 0, 1, 1, 0, "", 1, "",
         "select 1 from rdb$database;\nselect 2 from rdb$database;\n"},
        {"parts of lines", 0, 1, 2, 5, "a|b", 0, "影响行数:1",
         "-- 1 insert into t (v) values ('a');\n-- 2 insert into t (v) values ('b');\n"},
        {"SET TERM inside the block", 0, 1, 4, 3, "c|d", 0, "影响行数:1",
         "-- set term ^ ;\n"
         "-- execute block as begin insert into t (v) values ('c'); end^\n"
         "-- set term ; ^\n"
         "-- insert into t (v) values ('d');\n"},
        {"a failing statement", 0, 1, 2, 5, "", 0, "insert into none (v) values ('f')",
         "-- 1 insert into t (v) values ('e');\n-- 2 insert into none (v) values ('f');\n"},
        {"a program", 1, 2, 2, 2, "h", 0, "",
         "x insert into t (v) values ('g')\nx insert into t (v) values ('h')\n"},
        // the characters as typed: a no-break space in a literal is kept, and one between
        // words goes to the server, which refuses it as it refuses it from a file
        {"a no-break space in a literal", 0, 1, 1, 5, "i\u00a0j", 0, "影响行数:1",
         "-- 1 insert into t (v) values ('i\u00a0j');\n"},
        {"a no-break space in a literal of a program", 1, 1, 1, 2, "k\u00a0l", 0, "",
         "x insert into t (v) values ('k\u00a0l')\n"},
        {"a no-break space between words", 0, 1, 1, 5, "", 0, "insert",
         "-- 1 insert\u00a0into t (v) values ('m');\n"},
    };
    window->resize(1200, 800);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.run("delete from t");
        TF_debug* tab = newTab(c.sqlType, c.text);
        ASSERT_NE(tab, nullptr);
        QApplication::processEvents();
        selectColumnBlock(*tab->codeEditor(), c.firstLine, c.lastLine, c.column);
        ASSERT_TRUE(tab->codeEditor()->hasColumnSelection());
        pressRun();
        EXPECT_EQ(query("select list(v, '|') from (select v from t order by v)").at(0), c.rows);
        EXPECT_EQ(tab->resultPageCount(), c.resultPages);
        EXPECT_TRUE(tab->messageText().startsWith(QString::fromUtf8(c.memoStart)))
            << tab->messageText().toStdString();
        EXPECT_TRUE(window->CloseEditorTab(tab));
    }
}

// What is typed runs and is stored as typed: a no-break space in a literal and in a quoted
// name, and a line separator in a literal, reach the database unchanged from a script, its
// selection and a program; a quoted name with a no-break space is not one with a blank.
TEST_F(FileTabRunTest, TypedCharactersRunAsTyped) {
    target.run("create table \"t b\" (v varchar(20) character set utf8)");
    const std::string script =
        "recreate table \"t\u00a0b\" (v varchar(20) character set utf8);\n"
        "insert into \"t\u00a0b\" (v) values ('a\u00a0b');\n"
        "insert into t (v) values ('a\u00a0b');\ninsert into t (v) values ('c\u2028d');\n";
    const struct {
        const char* what;
        int sqlType;
        bool selectAll;
        std::string text;
    } runs[] = {
        {"a script", 0, false, script},
        {"a selected script", 0, true, script},
        {"a program", 1, false,
         "insert into t (v) values ('a\u00a0b')\ninsert into t (v) values ('c\u2028d')\n"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        target.run("delete from t");
        TF_debug* tab = newTab(r.sqlType, r.text);
        ASSERT_NE(tab, nullptr);
        if (r.selectAll) tab->editor()->selectAll();
        pressRun();
        EXPECT_EQ(query("select v from t order by v"),
                  (std::vector<std::string>{"a\u00a0b", "c\u2028d"}));
        if (r.sqlType == 0) {
            EXPECT_EQ(query("select v from \"t\u00a0b\""), std::vector<std::string>{"a\u00a0b"});
            EXPECT_EQ(query("select count(*) from \"t b\""), std::vector<std::string>{"0"});
        }
        EXPECT_TRUE(window->CloseEditorTab(tab));
    }
    // A procedure's row in p_object holds the text as typed.
    const std::string procedure = "create procedure keep as\nprint 'a\u00a0b\u2028c'\n";
    TF_debug* tab = newTab(1, procedure);
    ASSERT_NE(tab, nullptr);
    pressRun();
    EXPECT_EQ(query("select data from p_object"), std::vector<std::string>{procedure});
    EXPECT_TRUE(window->CloseEditorTab(tab));
}

// A file saved after an edit keeps the characters it was opened with: a no-break space and a
// line separator stay, only the lines take the file's line break again.
TEST_F(FileTabRunTest, SavingAfterAnEditKeepsTheTypedCharacters) {
    const std::string text = "select 'a\u00a0b\u2028c' from rdb$database;\r\n";
    TF_debug* tab = openFile(text, 0);
    ASSERT_NE(tab, nullptr);
    typeAtTheEnd(*tab, QStringLiteral("-- 改\n"));
    EXPECT_EQ(tab->savedText(), text + "-- 改\r\n");
    EXPECT_TRUE(window->CloseEditorTab(tab));
}

}  // namespace
