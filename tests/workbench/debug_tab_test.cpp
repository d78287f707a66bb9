// Debugging in an editor tab, driven through the main window's toolbar and keys against an
// embedded database: stepping, breakpoints, the grids, errors, tracing into stored programs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "foundation/database_rec.h"
#include "interpreter/debugger.h"
#include "interpreter/fun_rec.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/run_stack.h"
#include "main_window_fixture.h"
#include "workbench/connection_use.h"
#include "workbench/data_page.h"
#include "workbench/f_debug.h"
#include "workbench/object_actions.h"
#include "workbench/qt_text.h"

namespace {

using testing_support::MainWindowFixture;
using testing_support::TempDatabase;

class DebugTabTest : public MainWindowFixture {
protected:
    TempDatabase target{
        "create table p_object (obj_name varchar(100) not null primary key, "
        "data blob sub_type text, flag varchar(20));"
        "create table t (a integer)"};

    void SetUp() override { startOnTarget(target.file()); }

    // A new tab of sql type "msserver" holding the text.
    TF_debug* programTab(const QString& text) {
        child<QToolButton>("btn_new")->click();
        auto* sqlType = child<QComboBox>("cmb_sql_type");
        sqlType->setCurrentIndex(1);
        emit sqlType->activated(1);
        auto* tab = dynamic_cast<TF_debug*>(window->activeEditorTab());
        EXPECT_NE(tab, nullptr);
        if (tab) tab->editor()->setPlainText(text);
        return tab;
    }

    // Stores a create procedure into the target's p_object, as "执行" does.
    void storeProgram(const QString& text) {
        TF_debug* tab = programTab(text);
        press("btn_run");
        ASSERT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
        EXPECT_TRUE(window->CloseEditorTab(tab));
    }

    // "修改" on the row of the "编程" page, as the user picks it from the grid's popup.
    TF_debug* modifyStoredProgram(const QString& name) {
        window->objectTree().SelectCategory(categoryNode("target", QStringLiteral("编程")), true);
        auto* grid = child<ObjectGrid>("cxGrid1");
        const int row = int(gridNames().indexOf(name));
        EXPECT_GE(row, 0) << name.toStdString();
        grid->selectRow(row);
        ObjectActions& actions = *window->objectTree().objectActions();
        actions.p_objectPopup();
        auto* modify = actions.popupMenu()->findChild<QAction*>("P_des_obj");
        EXPECT_TRUE(modify && modify->isEnabled());
        if (modify) modify->trigger();
        return dynamic_cast<TF_debug*>(window->activeEditorTab());
    }
    // Writes the row as it is, bytes and all, with the flag of a first version.
    void putStoredProgram(const std::string& name, const std::string& data) {
        fb::Query remove(&target.connection(), "delete from p_object where obj_name = :n");
        remove.params().byName("n").setValue(fb::Value::text(name));
        remove.execute();
        fb::Query insert(&target.connection(),
                         "insert into p_object (obj_name, data, flag) values (:n, :d, '1')");
        insert.params().byName("n").setValue(fb::Value::text(name));
        insert.params().byName("d").setValue(fb::Value::text(data));
        insert.execute();
    }
    std::string storedData(const std::string& name) {
        fb::Query query(&target.connection(), "select data from p_object where obj_name = :n");
        query.params().byName("n").setValue(fb::Value::text(name));
        const fb::ResultSet rows = query.open();
        return rows.rows.empty() ? "<none>" : rows.rows.front().at(0).toText();
    }
    QString caption(QWidget* tab) {
        auto* pages = child<QTabWidget>("pg_main");
        return pages->tabText(pages->indexOf(tab));
    }

    void press(const char* button) {
        auto* b = child<QToolButton>(button);
        EXPECT_TRUE(b->isEnabled()) << button;
        b->click();
    }
    bool enabled(const char* button) { return child<QWidget>(button)->isEnabled(); }

    // A function key that works presses its toolbar button at once and clicks it when the
    // press animation ends; a key that must do nothing is caught by the press, with no wait.
    bool keyPressesAButton(QWidget* target, Qt::Key key) {
        std::vector<std::unique_ptr<QSignalSpy>> presses;
        for (const char* name : {"btn_beg", "btn_step", "btn_trace", "btn_continue", "btn_end"})
            presses.push_back(std::make_unique<QSignalSpy>(child<QToolButton>(name),
                                                           &QAbstractButton::pressed));
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
        return std::any_of(presses.begin(), presses.end(),
                           [](const auto& spy) { return !spy->isEmpty(); });
    }

    // The toolbar of a session: the four resume and end buttons, nothing else of the tab.
    void expectDebugToolbar(bool debugging) {
        for (const char* name : {"btn_step", "btn_trace", "btn_continue", "btn_end"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(enabled(name), debugging);
        }
        for (const char* name : {"btn_beg", "btn_run", "btn_find", "btn_replace"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(enabled(name), !debugging);
        }
        // The tabs of these tests have no type lock.
        EXPECT_EQ(enabled("cmb_sql_type"), !debugging);
    }

    // A session that ended left nothing behind: no owner, no green line, writable editors,
    // the toolbar back, the connection free.
    void expectNoSession(TF_debug* tab) {
        EXPECT_FALSE(tab->debugging());
        EXPECT_EQ(window->debugOwner(), nullptr);
        EXPECT_EQ(tab->codeEditor()->ExecutionLine(), -1);
        EXPECT_FALSE(tab->editor()->isReadOnly());
        expectDebugToolbar(false);
        EXPECT_FALSE(FindDatabaseRec("target")->connection.inTransaction());
    }

    static int caretLine(TF_debug* tab) { return tab->editor()->textCursor().blockNumber() + 1; }

    static QStringList column(dataset::DataSet& grid, const char* field) {
        QStringList values;
        for (int row = 1; row <= grid.recordCount(); ++row) {
            grid.setRecNo(row);
            values << toQString(grid.value(field).text());
        }
        return values;
    }
    static QString valueOf(dataset::DataSet& grid, const std::string& name) {
        if (!grid.locate("var_no", fb::Value::text(name))) return "<none>";
        return toQString(grid.value("var_value").text());
    }

    // Types a value into the parameter grid's row of the name, as the user edits the cell.
    static void typeParameter(TF_debug* tab, const QString& name, const QString& value) {
        auto* grid = tab->findChild<QTableView*>("grd_input");
        QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() != name) continue;
            ASSERT_TRUE(model->flags(model->index(row, 2)) & Qt::ItemIsEditable);
            ASSERT_TRUE(model->setData(model->index(row, 2), value, Qt::EditRole));
            return;
        }
        ADD_FAILURE() << "no parameter row " << name.toStdString();
    }

    // Acts in the window of the next traced call once it is up; the flag turns true then.
    std::shared_ptr<bool> inCalleeWindow(std::function<void(TF_debug&)> act) {
        auto shown = std::make_shared<bool>(false);
        QTimer::singleShot(0, [shown, act = std::move(act)] {
            auto* callee = dynamic_cast<TF_debug*>(QApplication::activeModalWidget());
            if (!callee) return;
            *shown = true;
            QPointer<TF_debug> alive(callee);
            act(*callee);
            // A window the test left open would keep its call waiting for ever.
            if (alive && alive->isVisible()) {
                ADD_FAILURE() << "the traced call's window is still open";
                if (alive->debugging()) alive->EndDebug();
                if (alive && alive->isVisible()) alive->close();
            }
        });
        return shown;
    }
    // A traced call's window takes its function keys once it is the application's active
    // window.
    static void activate(TF_debug& callee) {
        callee.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &callee; }));
    }
    // Steps the traced call's window until its program ends and the window closes.
    static void stepToTheEnd(TF_debug& callee) {
        QPointer<TF_debug> alive(&callee);
        for (int i = 0; i < 50 && alive && alive->isVisible(); ++i) alive->StepDebug();
    }
};

const char* const kThreeSteps = "-- counts\n\ndeclare @a int = 1\nset @a = @a + 1\nprint @a\n";

TEST_F(DebugTabTest, StepsLineByLineWhileTheToolbarAndGridsFollow) {
    TF_debug* tab = programTab(kThreeSteps);
    expectDebugToolbar(false);

    press("btn_beg");
    ASSERT_TRUE(tab->debugging()) << (dialogs.messages.empty() ? "" : messageTexts().front().toStdString());
    EXPECT_EQ(window->debugOwner(), tab);
    EXPECT_EQ(tab->codeEditor()->ExecutionLine(), 3);
    EXPECT_EQ(caretLine(tab), 3);
    EXPECT_TRUE(tab->editor()->isReadOnly());
    expectDebugToolbar(true);
    // The system variables come first, then the program's own.
    const QStringList names = column(tab->localGrid(), "var_no");
    ASSERT_GE(names.size(), 5);
    EXPECT_EQ(names.front(), "@@fetch_status");
    EXPECT_EQ(names.back(), "@a");

    press("btn_step");
    EXPECT_EQ(tab->codeEditor()->ExecutionLine(), 4);
    EXPECT_EQ(valueOf(tab->localGrid(), "@a"), "1");
    press("btn_step");
    EXPECT_EQ(tab->codeEditor()->ExecutionLine(), 5);
    EXPECT_EQ(valueOf(tab->localGrid(), "@a"), "2");
    press("btn_step");

    expectNoSession(tab);
    EXPECT_EQ(tab->messageText(), "2");
    EXPECT_TRUE(dialogs.messages.empty());
}

// The name columns of both grids show every name whole, the system variables' too.
TEST_F(DebugTabTest, TheGridsShowWholeNames) {
    TF_debug* tab = programTab(
        "create procedure pp(@a_parameter_with_a_long_name int) as\nbegin\n"
        "  declare @a_variable_with_a_long_name int = 1\n"
        "  print @a_variable_with_a_long_name\nend");
    press("btn_beg");
    ASSERT_TRUE(tab->debugging());
    press("btn_step");
    press("btn_step");
    for (const char* name : {"grd_input", "grd_local"}) {
        SCOPED_TRACE(name);
        auto* grid = tab->findChild<QTableView*>(name);
        ASSERT_NE(grid, nullptr);
        ASSERT_GE(grid->model()->rowCount(), 1);
        const QAbstractItemView* view = grid;
        EXPECT_GE(grid->columnWidth(0), view->sizeHintForColumn(0));
        const int shown = grid->columnWidth(0);
        press("btn_step");
        EXPECT_EQ(grid->columnWidth(0), shown);
    }
    while (tab->debugging()) press("btn_continue");
}

TEST_F(DebugTabTest, BreakpointsSetBeforeTheStartSurviveItsCompile) {
    TF_debug* tab = programTab(kThreeSteps);
    // As a click in the gutter sets it.
    tab->codeEditor()->ToggleEditorBreakpoint(5, true);

    press("btn_beg");
    press("btn_continue");
    EXPECT_EQ(tab->codeEditor()->ExecutionLine(), 5);
    EXPECT_EQ(valueOf(tab->localGrid(), "@a"), "2");
    // Removed while paused: the next continue runs to the end.
    tab->codeEditor()->ToggleEditorBreakpoint(5, false);
    press("btn_continue");
    expectNoSession(tab);
    EXPECT_EQ(tab->messageText(), "2");
}

TEST_F(DebugTabTest, TypedParameterValuesReachTheParameterOfTheirName) {
    TF_debug* tab = programTab(
        "create procedure pp(@a int, @b varchar(10)) as\nbegin\n  print @b\n  print @a\nend");
    press("btn_beg");
    ASSERT_TRUE(tab->debugging());
    EXPECT_EQ(column(tab->inputGrid(), "var_no"), (QStringList{"@a", "@b"}));
    typeParameter(tab, "@a", "7");
    typeParameter(tab, "@b", "x");
    press("btn_continue");
    expectNoSession(tab);
    EXPECT_EQ(tab->messageText(), "x\n7");

    // The parameters change places; the grid's rows keep theirs, and values still go by name.
    tab->editor()->setPlainText(
        "create procedure pp(@b varchar(10), @a int) as\nbegin\n  print @b\n  print @a\nend");
    press("btn_beg");
    EXPECT_EQ(column(tab->inputGrid(), "var_no"), (QStringList{"@a", "@b"}));
    typeParameter(tab, "@a", "3");
    typeParameter(tab, "@b", "y");
    press("btn_continue");
    expectNoSession(tab);
    EXPECT_EQ(tab->messageText(), "y\n3");
}

// Opens the editor of the parameter's 参数值 cell and types the text, without Enter.
QLineEdit* startTypingParameter(TF_debug* tab, const QString& name, const QString& text) {
    auto* grid = tab->findChild<QTableView*>("grd_input");
    QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() != name) continue;
        const QModelIndex cell = model->index(row, 2);
        // A cell made current opens its editor already.
        grid->setCurrentIndex(cell);
        if (!grid->indexWidget(cell)) grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        if (!editor) break;
        editor->setFocus();
        QTest::keyClicks(editor, text);
        return editor;
    }
    ADD_FAILURE() << "no editor for " << name.toStdString();
    return nullptr;
}

// The command that comes while a value is still being typed runs with that value, whether it
// comes from a toolbar button or a function key.
TEST_F(DebugTabTest, AValueStillBeingTypedCountsForTheCommandThatFollows) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const struct {
        const char* button;  // clicked, or
        Qt::Key key;         // pressed in the cell's editor
    } cases[] = {
        {"btn_continue", Qt::Key_unknown},
        {"btn_step", Qt::Key_unknown},
        {"btn_trace", Qt::Key_unknown},
        {nullptr, Qt::Key_F5},
        {nullptr, Qt::Key_F8},
        {nullptr, Qt::Key_F7},
    };
    TF_debug* tab =
        programTab("create procedure pp(@a int) as\nbegin\n  print @a\n  print @a\nend");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button ? c.button : QKeySequence(c.key).toString().toStdString());
        press("btn_beg");
        ASSERT_TRUE(tab->debugging());
        QLineEdit* cell = startTypingParameter(tab, "@a", "7");
        ASSERT_NE(cell, nullptr);
        if (c.button)
            press(c.button);
        else
            QTest::keyClick(cell, c.key);
        // A key clicks its button once the press animation ends.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !tab->debugging() || tab->codeEditor()->ExecutionLine() != 1; }));
        while (tab->debugging()) press("btn_continue");
        EXPECT_EQ(tab->messageText(), "7\n7");
        expectNoSession(tab);
    }

    // An editor opened on the value and left as it is changes nothing: it starts from the value.
    press("btn_beg");
    ASSERT_NE(startTypingParameter(tab, "@a", "7"), nullptr);
    press("btn_step");
    ASSERT_EQ(valueOf(tab->inputGrid(), "@a"), "7");
    QLineEdit* untouched = startTypingParameter(tab, "@a", "");
    ASSERT_NE(untouched, nullptr);
    EXPECT_EQ(untouched->text(), "7");
    press("btn_continue");
    EXPECT_EQ(tab->messageText(), "7\n7");
    expectNoSession(tab);

    // "结束" keeps what was typed in the grid, for the next look at it.
    press("btn_beg");
    ASSERT_NE(startTypingParameter(tab, "@a", "9"), nullptr);
    press("btn_end");
    expectNoSession(tab);
    EXPECT_EQ(valueOf(tab->inputGrid(), "@a"), "9");
}

TEST_F(DebugTabTest, AGridRowWithoutItsParameterRefusesTheStep) {
    TF_debug* tab =
        programTab("create procedure pp(@a int) as\nbegin\n  print @a\n  print @a\nend");
    press("btn_beg");
    dataset::DataSet& grid = tab->inputGrid();
    grid.append();
    grid.setValue("var_no", fb::Value::text("@gone"));
    grid.setValue("var_value", fb::Value::text("1"));
    grid.post();

    press("btn_step");
    ASSERT_EQ(messageTexts(), std::vector<QString>{QStringLiteral("系统错误:参数丢失!")});
    // Nothing ran: the session waits on the same line, the procedure's header.
    EXPECT_TRUE(tab->debugging());
    EXPECT_EQ(tab->codeEditor()->ExecutionLine(), 1);
    EXPECT_EQ(tab->messageText(), "");
    press("btn_end");
    expectNoSession(tab);
}

TEST_F(DebugTabTest, ARunErrorEndsTheSessionAndLeavesOnlyItsText) {
    TF_debug* tab = programTab("declare @a int\nprint 'one'\nset @a = 1 / 0\nprint 'two'\n");
    press("btn_beg");
    press("btn_step");
    press("btn_step");
    press("btn_step");

    expectNoSession(tab);
    const QString messages = tab->messageText();
    EXPECT_TRUE(messages.contains(QStringLiteral("除数不能为零"))) << messages.toStdString();
    EXPECT_FALSE(messages.contains("one"));
    EXPECT_EQ(tab->findChild<QTabWidget*>("pgc_bottom")->currentWidget()->objectName(),
              "tab_message");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DebugTabTest, AProgramThatDoesNotCompileStartsNoSession) {
    TF_debug* tab = programTab("declare @a int\nset @a = \nprint @a\n");
    tab->codeEditor()->ToggleEditorBreakpoint(2, true);
    press("btn_beg");

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages.front().type, DialogType::Error);
    expectNoSession(tab);
    // The mark the user set stays; nothing else is painted.
    EXPECT_TRUE(tab->codeEditor()->hasBreakpoint(2));
}

TEST_F(DebugTabTest, EndingHalfWayLetsTheNextStartBeginAtTheTop) {
    TF_debug* tab = programTab(kThreeSteps);
    press("btn_beg");
    press("btn_step");
    press("btn_step");
    EXPECT_EQ(valueOf(tab->localGrid(), "@a"), "2");
    press("btn_end");
    expectNoSession(tab);
    EXPECT_EQ(tab->messageText(), "");

    // The grids show the values the new run starts with.
    press("btn_beg");
    EXPECT_EQ(tab->codeEditor()->ExecutionLine(), 3);
    EXPECT_EQ(valueOf(tab->localGrid(), "@a"), "1");
    press("btn_end");
    expectNoSession(tab);
}

TEST_F(DebugTabTest, FunctionKeysFollowTheToolbarButtons) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    child<QToolButton>("btn_new")->click();
    auto* script = dynamic_cast<TF_debug*>(window->activeEditorTab());
    // A Firebird script cannot be debugged: its F9 does nothing.
    EXPECT_FALSE(keyPressesAButton(script->editor(), Qt::Key_F9));
    EXPECT_FALSE(script->debugging());

    TF_debug* tab = programTab(kThreeSteps);
    EXPECT_FALSE(keyPressesAButton(tab->editor(), Qt::Key_F8));
    EXPECT_FALSE(tab->debugging());
    QTest::keyClick(tab->editor(), Qt::Key_F9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->debugging(); }));
    QTest::keyClick(tab->editor(), Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->codeEditor()->ExecutionLine() == 4; }))
        << "execution line " << tab->codeEditor()->ExecutionLine();
    // F9 during the session does nothing; F6 ends it.
    EXPECT_FALSE(keyPressesAButton(tab->editor(), Qt::Key_F9));
    EXPECT_EQ(tab->codeEditor()->ExecutionLine(), 4);
    QTest::keyClick(tab->editor(), Qt::Key_F6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->debugging(); }));
    expectNoSession(tab);
}

TEST_F(DebugTabTest, ClosingTheMainWindowDuringASessionIsRefused) {
    TF_debug* tab = programTab(kThreeSteps);
    press("btn_beg");
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(tab->debugging());
    EXPECT_EQ(messageTexts(), std::vector<QString>{QStringLiteral("调试状态不能关闭窗体!")});
    press("btn_end");
    expectNoSession(tab);
}

const char* const kCallee =
    "create procedure p2(@x int) as\nbegin\n  print @x\n  set @x = @x + 1\n  print @x\nend";
const char* const kCaller = "declare @a int = 5\np2(@a)\nprint 'back'\n";

TEST_F(DebugTabTest, TracingIntoAStoredProcedureOpensItsWindowUntilItsEnd) {
    storeProgram(kCallee);
    TF_debug* tab = programTab(kCaller);
    press("btn_beg");
    press("btn_trace");
    ASSERT_EQ(tab->codeEditor()->ExecutionLine(), 2);

    auto* pages = child<QTabWidget>("pg_main");
    QPointer<TF_debug> calleeWindow;
    bool callerHidden = false;
    auto shown = inCalleeWindow([&](TF_debug& callee) {
        calleeWindow = &callee;
        callerHidden = !pages->isTabVisible(pages->indexOf(tab));
        EXPECT_EQ(callee.windowTitle(), "p2(1)");
        EXPECT_TRUE(callee.editor()->isReadOnly());
        callee.BeginDebug();
        // A procedure's first stop is its header.
        EXPECT_EQ(callee.codeEditor()->ExecutionLine(), 1);
        EXPECT_EQ(valueOf(callee.inputGrid(), "@x"), "5");
        stepToTheEnd(callee);
    });
    press("btn_trace");

    EXPECT_TRUE(*shown);
    EXPECT_TRUE(callerHidden);
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(tab)));
    EXPECT_EQ(pages->currentWidget(), tab);
    EXPECT_TRUE(tab->debugging());
    EXPECT_EQ(tab->codeEditor()->ExecutionLine(), 3);
    // The callee's print reaches the tab that runs the program.
    EXPECT_EQ(tab->messageText(), "5\n6");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(calleeWindow.isNull());

    press("btn_step");
    expectNoSession(tab);
    EXPECT_EQ(tab->messageText(), "5\n6\nback");
}

TEST_F(DebugTabTest, EndingTheCalleeWhilePausedEndsTheCallersSessionToo) {
    storeProgram(kCallee);
    TF_debug* tab = programTab(kCaller);
    press("btn_beg");
    press("btn_trace");
    auto shown = inCalleeWindow([&](TF_debug& callee) {
        callee.BeginDebug();
        for (int line : {2, 3, 4}) {
            callee.StepDebug();
            EXPECT_EQ(callee.codeEditor()->ExecutionLine(), line);
        }
        activate(callee);
        QTest::keyClick(callee.editor(), Qt::Key_F6);
    });
    press("btn_trace");

    EXPECT_TRUE(*shown);
    expectNoSession(tab);
    EXPECT_EQ(tab->messageText(), "5");
    // A new session starts from the top.
    press("btn_beg");
    EXPECT_EQ(tab->codeEditor()->ExecutionLine(), 1);
    press("btn_end");
}

TEST_F(DebugTabTest, ARunErrorInsideTheCalleeLeavesBothWindowsUsable) {
    storeProgram("create procedure p3(@x int) as\nbegin\n  print @x\n  set @x = @x / 0\nend");
    TF_debug* tab = programTab("declare @a int = 5\np3(@a)\nprint 'back'\n");
    press("btn_beg");
    press("btn_trace");
    QString calleeMessages;
    auto shown = inCalleeWindow([&](TF_debug& callee) {
        callee.BeginDebug();
        // The error ends the callee's session, which closes its window.
        for (int i = 0; i < 10 && callee.isVisible(); ++i) callee.StepDebug();
        calleeMessages = callee.messageText();
    });
    press("btn_trace");

    EXPECT_TRUE(*shown);
    EXPECT_TRUE(calleeMessages.contains(QStringLiteral("除数不能为零")))
        << calleeMessages.toStdString();
    EXPECT_FALSE(calleeMessages.contains("5"));
    // The callee's error stops the caller too.
    expectNoSession(tab);
    EXPECT_TRUE(tab->messageText().contains(QStringLiteral("p3.p3 第4行")))
        << tab->messageText().toStdString();
    EXPECT_FALSE(tab->messageText().contains("back"));
    EXPECT_TRUE(tab->isVisible());
    // The tab runs again.
    press("btn_run");
    EXPECT_TRUE(tab->messageText().contains(QStringLiteral("除数不能为零")))
        << tab->messageText().toStdString();
}

// A traced call that fails stops its caller as the untraced call does: the caller's session
// ends with the callee's error, named by the program, on its message page, and nothing after
// the call runs, so no row is written.
TEST_F(DebugTabTest, AFailingTracedCallStopsTheCallerWithTheCalleesError) {
    storeProgram("create procedure p_fail as\nbegin\n  declare @i int\n  set @i = 0\n"
                 "  print 'in p_fail'\n  set @i = 1 / @i\nend");
    storeProgram("create function f_fail(@x int) returns int as\nbegin\n  return @x / 0\nend");
    storeProgram("create procedure p_cursor as\nbegin\n  declare @v int\n"
                 "  declare c cursor for select a from t\n  open c\n  fetch next from c into @v\n"
                 "  set @v = @v / 0\n  close c\nend");
    // The call stands alone, inside blocks, loops, a cursor's loop, after result pages, or in
    // a condition; a callee fails with its cursor open.
    const struct {
        const char* caller;
        int callLine;
        const char* named;
    } cases[] = {
        {"exec p_fail\ninsert into t (a) values (50)\nprint 'done'\n", 1, "p_fail.p_fail 第6行"},
        {"declare @r int\nset @r = f_fail(1)\ninsert into t (a) values (50)\nprint 'done'\n", 2,
         "f_fail.f_fail 第3行"},
        {"if 1 = 1\nbegin\n  begin\n    exec p_fail\n  end\nend\n"
         "insert into t (a) values (50)\nprint 'done'\n",
         4, "p_fail.p_fail 第6行"},
        {"declare @i int = 0\nwhile @i < 2\nbegin\n  if @i = 0\n    exec p_fail\n"
         "  set @i = @i + 1\nend\ninsert into t (a) values (50)\n",
         5, "p_fail.p_fail 第6行"},
        {"insert into t (a) values (7)\ndeclare @v int\ndeclare c cursor for select a from t\n"
         "open c\nfetch next from c into @v\nwhile @@fetch_status = 0\nbegin\n  exec p_fail\n"
         "  fetch next from c into @v\nend\nclose c\ninsert into t (a) values (50)\n",
         8, "p_fail.p_fail 第6行"},
        {"select a from t\nselect 1 from rdb$database\nexec p_fail\n"
         "insert into t (a) values (50)\n",
         3, "p_fail.p_fail 第6行"},
        {"insert into t (a) values (8)\nexec p_cursor\ninsert into t (a) values (50)\n", 2,
         "p_cursor.p_cursor 第7行"},
        {"if f_fail(1) > 0\n  print 'x'\ninsert into t (a) values (50)\n", 1,
         "f_fail.f_fail 第3行"},
        {"declare @i int = 0\nwhile @i < f_fail(2)\n  set @i = @i + 1\n"
         "insert into t (a) values (50)\n",
         2, "f_fail.f_fail 第3行"},
    };
    auto rowsOf50 = [&] {
        fb::Query count(&target.connection(), "select count(*) from t where a = 50");
        return count.open().rows.front().at(0).toText();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        TF_debug* tab = programTab(c.caller);
        press("btn_run");
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const QString untraced = dialogs.messages.front().text.remove('\r');
        EXPECT_TRUE(untraced.contains(QString::fromUtf8(c.named))) << untraced.toStdString();
        dialogs.messages.clear();

        press("btn_beg");
        for (int i = 0; i < 15 && tab->codeEditor()->ExecutionLine() != c.callLine; ++i)
            press("btn_step");
        ASSERT_EQ(tab->codeEditor()->ExecutionLine(), c.callLine);
        QString calleeMessages;
        auto shown = inCalleeWindow([&](TF_debug& callee) {
            activate(callee);
            QTest::keyClick(callee.editor(), Qt::Key_F9);
            EXPECT_TRUE(callee.debugging());
            QTest::keyClick(callee.editor(), Qt::Key_F5);
            calleeMessages = callee.messageText();
        });
        press("btn_trace");

        EXPECT_TRUE(*shown);
        EXPECT_TRUE(calleeMessages.contains(QStringLiteral("除数不能为零")))
            << calleeMessages.toStdString();
        expectNoSession(tab);
        // What the user presses next finds nothing left to run.
        if (tab->debugging()) press("btn_continue");
        EXPECT_EQ(tab->messageText().remove('\r'), untraced);
        EXPECT_EQ(tab->findChild<QTabWidget*>("pgc_bottom")->currentWidget()->objectName(),
                  "tab_message");
        EXPECT_EQ(rowsOf50(), "0");
        EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
        // The tab runs again as it ran before the debugging.
        press("btn_run");
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages.front().text.remove('\r'), untraced);
        dialogs.messages.clear();
        EXPECT_TRUE(window->CloseEditorTab(tab));
    }
}

const char* const kRecursion =
    "create procedure r(@n int, @total int output) as\nbegin\n  declare @mine int\n"
    "  set @mine = @n\n  if @n > 0 r(@n - 1, @total)\n  print @mine\n"
    "  set @total = @total * 10 + @mine\nend";

TEST_F(DebugTabTest, TracingARecursiveCallOpensOneWindowPerActivation) {
    fb::Query store(&FindDatabaseRec("target")->connection,
                    "insert into p_object (obj_name, data, flag) values ('r', :d, '1')");
    store.params().byName("d").setValue(fb::Value::text(kRecursion));
    store.execute();
    TF_debug* tab = programTab("declare @t int = 0\nr(1, @t)\nprint @t\n");
    press("btn_beg");
    press("btn_trace");
    ASSERT_EQ(tab->codeEditor()->ExecutionLine(), 2);

    std::vector<QString> titles;
    std::shared_ptr<bool> innerShown;
    auto outerShown = inCalleeWindow([&](TF_debug& outer) {
        titles.push_back(outer.windowTitle());
        outer.BeginDebug();
        for (int i = 0; i < 10 && outer.codeEditor()->ExecutionLine() != 5; ++i) outer.TraceDebug();
        ASSERT_EQ(outer.codeEditor()->ExecutionLine(), 5);
        // The same program again, in a window of its own; the outer one waits hidden.
        innerShown = inCalleeWindow([&](TF_debug& inner) {
            titles.push_back(inner.windowTitle());
            EXPECT_EQ(inner.registryEntry(), outer.registryEntry());
            EXPECT_FALSE(outer.isVisible());
            inner.BeginDebug();
            EXPECT_EQ(valueOf(inner.inputGrid(), "@n"), "0");
            stepToTheEnd(inner);
        });
        outer.TraceDebug();
        EXPECT_TRUE(outer.isVisible());
        EXPECT_EQ(outer.codeEditor()->ExecutionLine(), 6);
        EXPECT_EQ(valueOf(outer.localGrid(), "@mine"), "1");
        stepToTheEnd(outer);
    });
    press("btn_trace");

    EXPECT_TRUE(*outerShown);
    ASSERT_TRUE(innerShown && *innerShown);
    EXPECT_EQ(titles, (std::vector<QString>{"r(1)", "r(2)"}));
    EXPECT_EQ(tab->codeEditor()->ExecutionLine(), 3);
    press("btn_step");
    expectNoSession(tab);
    // The traced calls give their callers the out values an untraced run gives.
    EXPECT_EQ(tab->messageText(), "0\n1\n1");
}

// A procedure calling itself without end from inside nested blocks, and a function whose
// bounded recursion sits as deep.
QString nestedIn(int levels, const QString& opening, QString inner, const QString& closing) {
    for (int i = 0; i < levels; ++i) inner = opening + "\n" + inner + "\n" + closing;
    return inner;
}
const QString kEndless = "create procedure e(@n int) as\nbegin\n" +
                         nestedIn(10, "if @n > 0 begin", "set @n = @n + 1\ne(@n)", "end") + "\nend";
const QString kBounded = "create function f(@n int) returns int as\nbegin\n" +
                         nestedIn(15, "if @n > 0 begin", "return f(@n - 1) + 1", "end") +
                         "\nreturn 0\nend";

// Too deep a recursion ends the run or the traced call with the nesting message; the window
// lives on, and the next run, as deep as the language allows, gives its result.
TEST_F(DebugTabTest, EndlessRecursionFailsWithTheNestingMessageAndTheTabRunsOn) {
    putStoredProgram("e", kEndless.toStdString());
    putStoredProgram("f", kBounded.toStdString());
    const QString tooDeep = QStringLiteral("函数调用嵌套层次过深!");
    TF_debug* tab = programTab("declare @a int = 1\ne(@a)\nprint 'back'\n");
    press("btn_run");
    EXPECT_TRUE(tab->messageText().contains(tooDeep)) << tab->messageText().toStdString();
    EXPECT_FALSE(tab->messageText().contains("back"));

    // Traced into a few levels: each callee's window, its event loop on the run stack, takes
    // its keys (F9 begins, F7 traces on to the next call); the innermost continues (F5), its
    // own calls untraced, until the nesting stops it, and the error stops every level.
    const int tracedLevels = 3;
    std::vector<QString> calleeMessages;
    std::function<void(TF_debug&, int)> traceDown = [&](TF_debug& callee, int level) {
        activate(callee);
        QTest::keyClick(callee.editor(), Qt::Key_F9);
        EXPECT_TRUE(callee.debugging());
        if (level < tracedLevels) {
            for (int i = 0; i < 30 && callee.codeEditor()->ExecutionLine() != 14; ++i)
                QTest::keyClick(callee.editor(), Qt::Key_F7);
            ASSERT_EQ(callee.codeEditor()->ExecutionLine(), 14);
            auto shown = inCalleeWindow([&, level](TF_debug& inner) { traceDown(inner, level + 1); });
            QTest::keyClick(callee.editor(), Qt::Key_F7);
            EXPECT_TRUE(*shown);
        } else {
            QTest::keyClick(callee.editor(), Qt::Key_F5);
        }
        calleeMessages.push_back(callee.messageText());
    };
    press("btn_beg");
    press("btn_trace");
    auto shown = inCalleeWindow([&](TF_debug& callee) { traceDown(callee, 1); });
    press("btn_trace");
    EXPECT_TRUE(*shown);
    ASSERT_EQ(calleeMessages.size(), size_t(tracedLevels));
    for (const QString& messages : calleeMessages)
        EXPECT_TRUE(messages.contains(tooDeep)) << messages.toStdString();
    expectNoSession(tab);
    EXPECT_TRUE(tab->messageText().contains(tooDeep)) << tab->messageText().toStdString();
    EXPECT_FALSE(tab->messageText().contains("back"));

    tab->editor()->setPlainText("declare @r int\nset @r = f(1000)\nprint @r\n");
    press("btn_run");
    if (kSwitchesToRunStack)
        EXPECT_EQ(tab->messageText(), "1000");
    else  // the thread's own stack holds fewer levels
        EXPECT_TRUE(tab->messageText() == "1000" || tab->messageText().contains(tooDeep));
}

// A traced call's window closed before its session begins ends the session of every level:
// each unwinds, and the tab runs again.
TEST_F(DebugTabTest, ClosingANestedTracedWindowUnwindsEveryLevelAndTheTabRunsOn) {
    putStoredProgram("r", kRecursion);
    TF_debug* tab = programTab("declare @t int = 0\nr(3, @t)\nprint @t\n");
    press("btn_beg");
    press("btn_trace");
    std::shared_ptr<bool> innerShown;
    bool innerClosed = false;
    auto outerShown = inCalleeWindow([&](TF_debug& outer) {
        outer.BeginDebug();
        for (int i = 0; i < 10 && outer.codeEditor()->ExecutionLine() != 5; ++i) outer.TraceDebug();
        innerShown = inCalleeWindow([&](TF_debug& inner) {
            inner.close();
            innerClosed = !inner.isVisible();
        });
        outer.TraceDebug();
        EXPECT_FALSE(outer.isVisible());
    });
    press("btn_trace");
    EXPECT_TRUE(*outerShown);
    ASSERT_TRUE(innerShown && *innerShown);
    EXPECT_TRUE(innerClosed);
    if (tab->debugging()) press("btn_end");
    expectNoSession(tab);

    press("btn_run");
    EXPECT_EQ(tab->messageText(), "0\n1\n2\n3\n123");
}

TEST_F(DebugTabTest, APrintLoopReachesTheMessagePageLineByLine) {
    TF_debug* tab = programTab(
        "declare @i int = 0\nwhile @i < 3000\nbegin\n  print @i\n  set @i = @i + 1\nend\n");
    press("btn_run");
    const QStringList lines = tab->messageText().split('\n');
    ASSERT_EQ(lines.size(), 3000);
    EXPECT_EQ(lines.front(), "0");
    EXPECT_EQ(lines.back(), "2999");
    EXPECT_TRUE(dialogs.messages.empty());
}

// The debugger must not change what a program computes: stepping over a call or tracing into
// it prints what running it prints, out arguments and return values included.
TEST_F(DebugTabTest, RunSteppedOverAndTracedIntoPrintTheSameValues) {
    storeProgram("create procedure p_emp_count(@d int, @c int output) as\nbegin\n"
                 "  set @c = @d * 2\nend");
    storeProgram("create function f_twice(@x int) returns int as\nbegin\n  return @x * 2\nend");
    const QString caller =
        "declare @d int = 1\ndeclare @c int = 0\nexec p_emp_count @d, @c out\nprint @c\n"
        "declare @r int\nset @r = f_twice(@c)\nprint @r\n";
    enum class Way { Run, StepOver, TraceInto };
    for (Way way : {Way::Run, Way::StepOver, Way::TraceInto}) {
        SCOPED_TRACE(static_cast<int>(way));
        TF_debug* tab = programTab(caller);
        int calleeWindows = 0;
        if (way == Way::Run) {
            press("btn_run");
        } else {
            press("btn_beg");
            for (int i = 0; i < 30 && tab->debugging(); ++i) {
                if (way == Way::StepOver) {
                    press("btn_step");
                    continue;
                }
                auto shown = inCalleeWindow([&](TF_debug& callee) {
                    const QString text = callee.editor()->toPlainText();
                    callee.BeginDebug();
                    // A start of debugging ends the last line, once.
                    EXPECT_EQ(callee.editor()->toPlainText(),
                              text.endsWith(u'\n') ? text : text + u'\n');
                    stepToTheEnd(callee);
                });
                press("btn_trace");
                // A line without a call opened no window: the timer fires now, harmlessly.
                QApplication::processEvents();
                if (*shown) ++calleeWindows;
            }
        }
        expectNoSession(tab);
        EXPECT_EQ(tab->messageText(), "2\n4");
        EXPECT_EQ(calleeWindows, way == Way::TraceInto ? 2 : 0);
        EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
        EXPECT_TRUE(window->CloseEditorTab(tab));
    }
}

// Debugging compiles the text as typed, as "执行" does: a no-break space in a literal stays
// one, and a line separator in it starts no line of the program, so the painted line is the
// statement's own.
TEST_F(DebugTabTest, DebuggingRunsTheTextAsTyped) {
    TF_debug* tab =
        programTab(QString::fromUtf8("declare @s varchar(10) = 'a\u00a0b\u2028c'\n"
                                     "declare @n int\nset @n = charindex(' ', @s)\nprint @n\n"));
    press("btn_beg");
    QList<int> lines;
    for (int i = 0; i < 5 && tab->debugging(); ++i) {
        lines << tab->codeEditor()->ExecutionLine();
        press("btn_step");
    }
    expectNoSession(tab);
    EXPECT_EQ(lines, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(tab->messageText(), "0");
    EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
}

TEST_F(DebugTabTest, DebuggingLeavesTheEditorTextAndTheTypeBoxAlone) {
    const struct {
        const char* text;
        const char* shown;  // once debugged, however often
    } cases[] = {
        {kThreeSteps, kThreeSteps},
        {"print 1", "print 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TF_debug* tab = programTab(c.text);
        for (int start = 0; start < 3; ++start) {
            press("btn_beg");
            ASSERT_TRUE(tab->debugging());
            press("btn_end");
            EXPECT_EQ(tab->editor()->toPlainText(), QString::fromUtf8(c.shown));
        }
        EXPECT_TRUE(window->CloseEditorTab(tab));
    }

    // The type stays fixed for the whole session, whichever page is shown meanwhile.
    auto* pages = child<QTabWidget>("pg_main");
    TF_debug* other = programTab("print 2");
    TF_debug* tab = programTab(kThreeSteps);
    press("btn_beg");
    for (QWidget* page : {static_cast<QWidget*>(other), pages->widget(0),
                          static_cast<QWidget*>(tab)}) {
        pages->setCurrentWidget(page);
        EXPECT_FALSE(enabled("cmb_sql_type")) << page->objectName().toStdString();
    }
    press("btn_end");
    EXPECT_TRUE(enabled("cmb_sql_type"));
}

// A tab the window did not dock (a traced call's window) is not the window's to close.
TEST_F(DebugTabTest, ClosingATabThatIsNotDockedChangesNothing) {
    class NoHost final : public EditorTabHost {
    public:
        QString databaseBoxText() const override { return {}; }
        void tabStateChanged() override {}
        EditorTab* debugOwner() const override { return nullptr; }
        void SetDebugOwner(EditorTab*) override {}
        void setTabVisible(EditorTab*, bool) override {}
    } host;
    TF_debug* docked = programTab("print 1");
    TF_debug stray(nullptr, host);
    const int pages = child<QTabWidget>("pg_main")->count();
    EXPECT_FALSE(window->CloseEditorTab(&stray));
    EXPECT_EQ(child<QTabWidget>("pg_main")->count(), pages);
    EXPECT_TRUE(window->CloseEditorTab(docked));
    EXPECT_EQ(child<QTabWidget>("pg_main")->count(), pages - 1);
}

// A file's tab answers to its path: neither "修改" of a stored program nor a call of a
// program named like the file's extension finds it.
TEST_F(DebugTabTest, AFileTabIsRegisteredUnderItsPath) {
    storeProgram("create procedure sql as\nprint 'stored'");
    const std::filesystem::path file =
        std::filesystem::path(testing_support::runDirectory()) / "prog.sql";
    std::ofstream(file) << "exec sql\nprint 'file'\n";
    window->OpenEditorTab("", "", file.string(), 1, 0);
    auto* fileTab = dynamic_cast<TF_debug*>(window->activeEditorTab());
    ASSERT_NE(fileTab, nullptr);
    EXPECT_EQ(fileTab->registryEntry()->name, file.string());

    auto* pages = child<QTabWidget>("pg_main");
    const int count = pages->count();
    window->OpenEditorTab("sql", "create procedure sql as\nprint 'stored'", "", 1, 1);
    EditorTab* stored = window->activeEditorTab();
    EXPECT_NE(stored, fileTab);
    EXPECT_EQ(pages->count(), count + 1);
    EXPECT_EQ(stored->registryEntry()->name, "sql");
    EXPECT_TRUE(window->CloseEditorTab(stored));

    pages->setCurrentWidget(fileTab);
    press("btn_run");
    EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
    EXPECT_EQ(fileTab->messageText(), "stored\nfile");
}

// What "修改" shows is the stored text line for line, and "执行" stores it back byte for byte:
// a final line break is the last line's end, CR LF stays CR LF.
TEST_F(DebugTabTest, AStoredProgramOpensAndStoresBackUnchanged) {
    const std::string texts[] = {
        "alter procedure kept as\nprint 1\n",
        "alter procedure kept as\r\nprint 1\r\n",
        "alter procedure kept as\nprint 1",
        "alter procedure kept as\nprint '你好'\n\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        putStoredProgram("kept", text);
        TF_debug* tab = modifyStoredProgram("kept");
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->editor()->toPlainText(), toQString(text).remove(u'\r'));
        EXPECT_EQ(caption(tab), "kept(0)");
        press("btn_run");
        EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
        EXPECT_EQ(storedData("kept"), text);
        // Opened again from what was stored, and stored again: still the same bytes.
        EXPECT_TRUE(window->CloseEditorTab(tab));
        tab = modifyStoredProgram("kept");
        ASSERT_NE(tab, nullptr);
        press("btn_run");
        EXPECT_EQ(storedData("kept"), text);
        EXPECT_TRUE(window->CloseEditorTab(tab));
    }
}

// The window of a traced call shows the callee's stored text as it is.
TEST_F(DebugTabTest, ATracedCallShowsTheStoredTextUnchanged) {
    const std::string callee = "create procedure p3 as\r\nprint 3\r\n";
    putStoredProgram("p3", callee);
    programTab("p3()\nprint 'back'\n");
    press("btn_beg");
    auto shown = inCalleeWindow([&](TF_debug& calleeWindow) {
        EXPECT_EQ(calleeWindow.editor()->toPlainText(), QStringLiteral("create procedure p3 as\nprint 3\n"));
        EXPECT_EQ(calleeWindow.editor()->document()->blockCount(), 3);
        EXPECT_EQ(calleeWindow.savedText(), callee);
        calleeWindow.BeginDebug();
        EXPECT_EQ(calleeWindow.editor()->toPlainText(), QStringLiteral("create procedure p3 as\nprint 3\n"));
        stepToTheEnd(calleeWindow);
    });
    press("btn_trace");
    EXPECT_TRUE(*shown);
    press("btn_end");
    EXPECT_EQ(storedData("p3"), callee);
}

// A caption names what the tab holds: the name it was opened with, or the header of the
// program it last ran; a plain program keeps the name, however often it is run and debugged.
// Every run starts by removing the result pages of the one before, so its pages are numbered
// from "数据1" again: program runs, a script between them, and a debugging run alike. Each
// result grid lets its columns be hidden from its header.
TEST_F(DebugTabTest, EveryRunNumbersItsResultPagesFromOne) {
    const QString program = "select a from t\nselect a from t where a > 0";
    TF_debug* tab = programTab(program);
    auto* pages = tab->findChild<QTabWidget*>("pgc_bottom");
    auto resultCaptions = [&] {
        QStringList captions;
        for (int i = 0; i < pages->count(); ++i) {
            QWidget* page = pages->widget(i);
            if (page->objectName() != "dgrid_result") continue;
            EXPECT_TRUE(pages->isTabVisible(i));
            EXPECT_NE(page->findChild<QMenu*>("p_columns"), nullptr);
            captions << pages->tabText(i);
        }
        return captions.join(' ');
    };
    auto setSqlType = [&](int type) {
        auto* box = child<QComboBox>("cmb_sql_type");
        box->setCurrentIndex(type);
        emit box->activated(type);
    };
    press("btn_run");
    EXPECT_EQ(resultCaptions(), QStringLiteral("数据1 数据2"));
    press("btn_run");
    EXPECT_EQ(resultCaptions(), QStringLiteral("数据1 数据2"));

    setSqlType(0);
    tab->editor()->setPlainText("select a from t;");
    press("btn_run");
    EXPECT_EQ(resultCaptions(), QStringLiteral("数据1"));

    setSqlType(1);
    tab->editor()->setPlainText(program);
    press("btn_run");
    EXPECT_EQ(resultCaptions(), QStringLiteral("数据1 数据2"));

    press("btn_beg");
    ASSERT_TRUE(tab->debugging());
    EXPECT_EQ(resultCaptions(), "");
    press("btn_step");
    EXPECT_EQ(resultCaptions(), QStringLiteral("数据1"));
    press("btn_step");
    expectNoSession(tab);
    EXPECT_EQ(resultCaptions(), QStringLiteral("数据1 数据2"));
    press("btn_run");
    EXPECT_EQ(resultCaptions(), QStringLiteral("数据1 数据2"));
    EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
}

// Counts the result pages shown: a page control that turns to every page as it comes shows,
// lays out and hides each of them.
class ShownResultPages final : public QObject {
public:
    ShownResultPages() { qApp->installEventFilter(this); }
    ~ShownResultPages() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == "dgrid_result") ++shown;
        return false;
    }
    int shown = 0;
};

// Every run holds the page control still while its result pages come: a script's run, a
// program's run and a debugging run show only the page in front when they end, with the
// tabs of all pages beside it.
TEST_F(DebugTabTest, RunsShowOnlyTheirLastResultPage) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const int pages = 60;
    QString program = "print 'selects'\n";
    QString script;
    for (int i = 0; i < pages; ++i) {
        program += "select a from t\n";
        script += "select a from t;\n";
    }
    TF_debug* tab = programTab(program);
    auto* bottom = tab->findChild<QTabWidget*>("pgc_bottom");
    auto* tabs = bottom->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    const struct {
        const char* what;
        int sqlType;
        std::vector<const char*> buttons;
    } runs[] = {{"program", 1, {"btn_run"}},
                {"debugging", 1, {"btn_beg", "btn_continue"}},
                {"script", 0, {"btn_run"}}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        auto* sqlType = child<QComboBox>("cmb_sql_type");
        sqlType->setCurrentIndex(run.sqlType);
        emit sqlType->activated(run.sqlType);
        tab->editor()->setPlainText(run.sqlType == 1 ? program : script);
        ShownResultPages shown;
        for (const char* button : run.buttons) press(button);
        EXPECT_FALSE(tab->debugging());
        EXPECT_EQ(shown.shown, 1);
        EXPECT_EQ(tab->resultPageCount(), pages);
        EXPECT_EQ(bottom->tabText(bottom->currentIndex()), QStringLiteral("数据%1").arg(pages));
        EXPECT_TRUE(bottom->currentWidget()->isVisible());
        EXPECT_TRUE(bottom->updatesEnabled());
        EXPECT_TRUE(tabs->isVisible());
        if (run.sqlType == 1) {
            EXPECT_TRUE(tab->messageText().startsWith("selects"))
                << tab->messageText().toStdString();
        }
    }
    EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
}

TEST_F(DebugTabTest, CaptionsKeepTellingWhatTheTabHolds) {
    TF_debug* plain = programTab("print 1\n");
    const QString name = caption(plain);
    ASSERT_TRUE(name.startsWith("debug_") && name.endsWith("(0)")) << name.toStdString();
    for (const char* command : {"btn_beg", "btn_end", "btn_run", "btn_beg", "btn_end"}) {
        SCOPED_TRACE(command);
        press(command);
        EXPECT_EQ(caption(plain), name);
    }
    TF_debug* procedure = programTab("create procedure named as\nprint 1\n");
    press("btn_run");
    press("btn_beg");
    EXPECT_EQ(caption(procedure), "named(1)");
    press("btn_end");
    EXPECT_EQ(caption(procedure), "named(1)");
}

// Storing a program from a tab writes through the dataset the object grid shows.
TEST_F(DebugTabTest, AStoredProgramReachesTheObjectGridAtOnce) {
    click(categoryNode("target", QStringLiteral("编程")));
    EXPECT_EQ(gridNames(), QStringList{});
    storeProgram("create procedure shown as\nprint 1");
    EXPECT_EQ(gridNames(), QStringList{"shown"});
    dataset::DataSet& rows = FindDatabaseRec("target")->dataset(CatalogCategory::StoredPrograms);
    ASSERT_TRUE(rows.locate("obj_name", fb::Value::text("shown")));
    EXPECT_EQ(rows.value("flag").toText(), "1");

    storeProgram("alter procedure shown as\nprint 2");
    ASSERT_TRUE(rows.locate("obj_name", fb::Value::text("shown")));
    EXPECT_EQ(rows.value("flag").toText(), "2");
    EXPECT_EQ(rows.value("data").toText(), "alter procedure shown as\nprint 2");
    EXPECT_EQ(gridNames(), QStringList{"shown"});
}

// One run at a time: while a tab's program prints, run and debug are refused on every tab.
class TwoDatabaseDebugTabTest : public DebugTabTest {
protected:
    TempDatabase other{"create table u (a integer)"};

    void SetUp() override {
        registerDatabase("", "other", other.file(), "", "Y");
        DebugTabTest::SetUp();
        doubleClick(databaseNode("other"));
    }
};

TEST_F(TwoDatabaseDebugTabTest, ARunRefusesRunAndDebugOnEveryOtherTab) {
    auto* databases = child<QComboBox>("cmb_database");
    auto bindTo = [&](const char* name) {
        databases->setCurrentIndex(databases->findText(name));
        emit databases->activated(databases->currentIndex());
    };
    TF_debug* quiet = programTab("print 'other'\n");
    bindTo("other");
    ASSERT_EQ(quiet->database(), FindDatabaseRec("other"));
    TF_debug* printing = programTab(
        "declare @i int = 0\nwhile @i < 3000\nbegin\n  print @i\n  set @i = @i + 1\nend\n");
    bindTo("target");

    bool asked = false;
    bool runEnabled = true;
    bool debugEnabled = true;
    QTimer::singleShot(0, [&] {
        asked = true;
        child<QTabWidget>("pg_main")->setCurrentWidget(quiet);
        runEnabled = enabled("btn_run");
        debugEnabled = enabled("btn_beg");
        // The keys and a direct command are refused too.
        quiet->RunEditor();
        quiet->BeginDebug();
    });
    press("btn_run");

    EXPECT_TRUE(asked);
    EXPECT_FALSE(runEnabled);
    EXPECT_FALSE(debugEnabled);
    EXPECT_EQ(messageTexts(), std::vector<QString>(2, QString::fromUtf8(kConnectionBusyText)));
    EXPECT_FALSE(quiet->debugging());
    EXPECT_EQ(quiet->messageText(), "");
    const QStringList lines = printing->messageText().split('\n');
    ASSERT_EQ(lines.size(), 3000);
    EXPECT_EQ(lines.back(), "2999");
    // The run is over: the shown tab may run again, into its own page.
    EXPECT_TRUE(enabled("btn_run"));
    EXPECT_TRUE(enabled("btn_beg"));
    press("btn_run");
    EXPECT_EQ(quiet->messageText(), "other");
}

// Another database in the box would drop the data page's edits: the tab asks first, as "取消"
// does, and keeps its database and the edits on No.
TEST_F(TwoDatabaseDebugTabTest, AnotherDatabaseAsksBeforeTheDataPageDropsItsEdits) {
    target.run("insert into t (a) values (1)");
    auto* databases = child<QComboBox>("cmb_database");
    auto choose = [&](const char* name) {
        databases->setCurrentIndex(databases->findText(name));
        emit databases->activated(databases->currentIndex());
    };
    child<QToolButton>("btn_new")->click();
    auto* tab = dynamic_cast<TF_debug*>(window->activeEditorTab());
    ASSERT_NE(tab, nullptr);
    choose("target");
    tab->editor()->setPlainText("select * from t");
    tab->SetEditTable("T");
    press("btn_run");
    auto* page = tab->findChild<DataPage*>();
    ASSERT_TRUE(page && page->data().rows().active());
    emit page->p_data_edit->aboutToShow();
    page->p_data_edit->p_edit->trigger();
    QAbstractItemModel* model = page->dgrid_table->model();
    ASSERT_TRUE(model->setData(model->index(0, 0), "5", Qt::EditRole));
    const QString question = QStringLiteral("是否需要撤销所做更改?");

    dialogs.buttonAnswers = {DialogButton::No};
    choose("other");
    EXPECT_EQ(messageTexts(), std::vector<QString>{question});
    EXPECT_EQ(tab->database(), FindDatabaseRec("target"));
    EXPECT_EQ(databases->currentText(), "target");
    EXPECT_TRUE(page->data().hasChanges());
    EXPECT_EQ(model->index(0, 0).data().toString(), "5");

    dialogs.buttonAnswers = {DialogButton::Yes};
    choose("other");
    EXPECT_EQ(messageTexts(), (std::vector<QString>{question, question}));
    EXPECT_EQ(tab->database(), FindDatabaseRec("other"));
    EXPECT_FALSE(page->data().rows().active());

    // Nothing to drop: nothing asked.
    choose("target");
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(tab->database(), FindDatabaseRec("target"));

    // A value still being typed into a cell is an edit too.
    press("btn_run");
    emit page->p_data_edit->aboutToShow();
    page->p_data_edit->p_edit->trigger();
    page->dgrid_table->setCurrentIndex(model->index(0, 0));
    page->dgrid_table->edit(model->index(0, 0));
    auto* cell = qobject_cast<QLineEdit*>(page->dgrid_table->indexWidget(model->index(0, 0)));
    ASSERT_NE(cell, nullptr);
    cell->setText("8");
    dialogs.buttonAnswers = {DialogButton::No};
    choose("other");
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(tab->database(), FindDatabaseRec("target"));
    EXPECT_EQ(model->index(0, 0).data().toString(), "8");
    fb::Query stored(&target.connection(), "select a from t");
    EXPECT_EQ(stored.open().rows.at(0).at(0).toText(), "1");
}

}  // namespace
