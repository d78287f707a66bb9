// Scripts run from an editor tab's "执行" as the user runs them: texts with nothing to run and
// a long script, through the tab's message page.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "main_window_fixture.h"
#include "platform/fb/query.h"
#include "workbench/f_debug.h"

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

}  // namespace
