// Scripts and programs run from an editor tab's "执行" as the user runs them: texts with
// nothing to run, a long script, and files of every encoding, through the tab's message page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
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

}  // namespace
