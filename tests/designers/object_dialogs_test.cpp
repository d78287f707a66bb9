// The generator, exception and external-function dialogs driven offscreen as a user drives
// them, over a main window with a registered embedded database.
#include "designers/object_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "designers/f_exception.h"
#include "designers/f_function.h"
#include "designers/f_generator.h"
#include "designers/int64_spin_box.h"
#include "platform/fb/error.h"
#include "workbench/main_window_fixture.h"
#include "workbench/qt_text.h"

namespace {

using testing_support::MainWindowFixture;
using testing_support::TempDatabase;

class ObjectDialogsTest : public MainWindowFixture {
protected:
    TempDatabase target{"create generator SEQ; create exception E1 'old message'"};
    Tdatabase_rec* rec = nullptr;
    std::vector<std::string> tabs;

    void SetUp() override {
        registerDatabase("", "target", target.file(), "", "Y");
        startWindow();
        doubleClick(databaseNode("target"));
        rec = FindDatabaseRec("target");
        ASSERT_TRUE(rec && rec->connection.connected());
        target.run("alter sequence SEQ restart with 5");
    }

    SqlTabOpener recordTabs() {
        return [this](const std::string& sql) { tabs.push_back(sql); };
    }

    std::string scalar(const std::string& sql) {
        return fb::Query(&target.connection(), sql).open().rows.at(0).at(0).toText();
    }

    template <typename T>
    static T* part(QWidget& dialog, const char* name) {
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void clickOk(QWidget& dialog) { part<QPushButton>(dialog, "btn_ok")->click(); }

    // Acts on the dialog the next call opens modally; one still open afterwards is closed.
    template <typename Dialog>
    std::shared_ptr<bool> answerDialog(std::function<void(Dialog&)> act) {
        auto shown = std::make_shared<bool>(false);
        QTimer::singleShot(0, [shown, act = std::move(act)] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            *shown = true;
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        return shown;
    }

    int editorPages() { return child<QTabWidget>("pg_main")->count(); }
    std::string activeEditorText() {
        EditorTab* tab = window->activeEditorTab();
        // The tab may end its text with a line break of its own.
        return tab ? fromQString(tab->editor()->toPlainText())
                         .erase(fromQString(tab->editor()->toPlainText()).find_last_not_of('\n') +
                                1)
                   : std::string();
    }
};

// --- generator ---

TEST_F(ObjectDialogsTest, NewGeneratorRunsBothStatementsAndCloses) {
    auto shown = answerDialog<TF_generator>([](TF_generator& dialog) {
        EXPECT_EQ(dialog.objectName(), "F_generator");
        EXPECT_EQ(dialog.windowTitle(), "序列");
        EXPECT_TRUE(part<QLineEdit>(dialog, "edt_name")->isEnabled());
        part<QLineEdit>(dialog, "edt_name")->setText("g1");
        part<Int64SpinBox>(dialog, "edt_value")->setValue(10);
        clickOk(dialog);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(OpenGeneratorDialog(*window, *rec, "", false));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(messageTexts(), std::vector<QString>{"执行成功!"});
    EXPECT_EQ(dialogs.messages.at(0).type, DialogType::Information);
    EXPECT_EQ(scalar("select gen_id(G1, 0) from rdb$database"), "10");
    EXPECT_FALSE(rec->connection.inTransaction());
}

// The value shown is the generator's current one (GEN_ID), not its internal number.
TEST_F(ObjectDialogsTest, ExistingGeneratorWithOnlySqlOpensATabAndRunsNothing) {
    const int pagesBefore = editorPages();
    auto shown = answerDialog<TF_generator>([](TF_generator& dialog) {
        EXPECT_FALSE(part<QLineEdit>(dialog, "edt_name")->isEnabled());
        EXPECT_EQ(part<QLineEdit>(dialog, "edt_name")->text(), "SEQ");
        EXPECT_EQ(part<Int64SpinBox>(dialog, "edt_value")->value(), 5);
        EXPECT_TRUE(part<QCheckBox>(dialog, "ck_only_sql")->isChecked());
        part<Int64SpinBox>(dialog, "edt_value")->setValue(20);
        clickOk(dialog);
    });
    EXPECT_TRUE(OpenGeneratorDialog(*window, *rec, "SEQ", true));
    EXPECT_TRUE(*shown);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(editorPages(), pagesBefore + 1);
    EXPECT_EQ(activeEditorText(), "ALTER GENERATOR  SEQ RESTART WITH 20");
    EXPECT_EQ(window->activeEditorTab()->typeLock(), 1);
    EXPECT_EQ(window->activeEditorTab()->sqlType(), 0);
    EXPECT_EQ(scalar("select gen_id(SEQ, 0) from rdb$database"), "5");
}

TEST_F(ObjectDialogsTest, GeneratorNamesThatAreRefusedKeepTheDialogOpen) {
    struct Case {
        const char* typed;
        DialogType type;
        const char* text;
    };
    const Case cases[] = {
        {"my gen", DialogType::Warning, "名称不合法:my gen"},
        {"it's", DialogType::Warning, "名称不合法:it's"},
        {"\"unclosed", DialogType::Warning, "名称不合法:\"unclosed"},
        {"seq", DialogType::Error, nullptr},  // the server's message: it exists already
    };
    TF_generator dialog(window.get(), {}, *rec, recordTabs());
    dialog.show();
    part<Int64SpinBox>(dialog, "edt_value")->setValue(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.messages.clear();
        part<QLineEdit>(dialog, "edt_name")->setText(QString::fromUtf8(c.typed));
        clickOk(dialog);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].type, c.type);
        if (c.text) {
            EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(dialogs.messages[0].text.contains("SEQ"))
                << fromQString(dialogs.messages[0].text);
        }
        EXPECT_EQ(dialog.stored().name, "");
    }
    EXPECT_EQ(scalar("select count(*) from rdb$generators where rdb$system_flag = 0"), "1");
    EXPECT_FALSE(rec->connection.inTransaction());

    dialogs.messages.clear();
    part<QLineEdit>(dialog, "edt_name")->setText(QString());
    clickOk(dialog);
    EXPECT_TRUE(dialog.isVisible()) << "an empty name does nothing";
    EXPECT_TRUE(dialogs.messages.empty());

    part<Int64SpinBox>(dialog, "edt_value")->setValue(0);
    part<QLineEdit>(dialog, "edt_name")->setText("g2");
    clickOk(dialog);
    EXPECT_EQ(messageTexts(), std::vector<QString>{"当前数值必需大于0"});
    EXPECT_TRUE(dialog.isVisible());
}

// --- exception ---

// The database is in dialect 3: names that need quotes are written quoted and created, though
// the workbench's own connection speaks dialect 2.
TEST_F(ObjectDialogsTest, NamesThatNeedQuotesAreCreatedOnADialect3Database) {
    TF_generator generator(window.get(), {}, *rec, recordTabs());
    generator.show();
    part<QLineEdit>(generator, "edt_name")->setText(QString::fromUtf8("\"序列 a\""));
    part<Int64SpinBox>(generator, "edt_value")->setValue(7);
    clickOk(generator);
    EXPECT_FALSE(generator.isVisible());
    TF_exception exception(window.get(), {}, *rec, recordTabs());
    exception.show();
    part<QLineEdit>(exception, "edt_name")->setText("order");
    part<QPlainTextEdit>(exception, "edt_exception")->setPlainText("reserved");
    clickOk(exception);
    EXPECT_FALSE(exception.isVisible());
    EXPECT_EQ(messageTexts(), (std::vector<QString>{"执行成功!", "执行成功!"}));
    EXPECT_EQ(scalar("select gen_id(\"序列 a\", 0) from rdb$database"), "7");
    EXPECT_EQ(scalar("select rdb$message from rdb$exceptions where rdb$exception_name = 'ORDER'"),
              "reserved");
}

TEST_F(ObjectDialogsTest, NewExceptionWithAThousandCharactersAndQuotes) {
    QString message;
    while (message.size() < 1000) message += "don't \"quote\" ";
    message.truncate(1000);
    TF_exception dialog(window.get(), {}, *rec, recordTabs());
    dialog.show();
    EXPECT_EQ(dialog.objectName(), "F_exception");
    EXPECT_EQ(dialog.windowTitle(), "异常");
    part<QLineEdit>(dialog, "edt_name")->setText("e_long");
    part<QPlainTextEdit>(dialog, "edt_exception")->setPlainText(message);
    clickOk(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(messageTexts(), std::vector<QString>{"执行成功!"});
    EXPECT_EQ(toQString(scalar("select rdb$message from rdb$exceptions "
                               "where rdb$exception_name = 'E_LONG'")),
              message);
}

TEST_F(ObjectDialogsTest, ExistingExceptionUnchangedClosesWithoutABox) {
    auto shown = answerDialog<TF_exception>([](TF_exception& dialog) {
        EXPECT_FALSE(part<QLineEdit>(dialog, "edt_name")->isEnabled());
        EXPECT_EQ(part<QPlainTextEdit>(dialog, "edt_exception")->toPlainText(), "old message");
        part<QPlainTextEdit>(dialog, "edt_exception")->setPlainText("  old message\n");
        clickOk(dialog);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(OpenExceptionDialog(*window, *rec, "E1", false));
    EXPECT_TRUE(*shown);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ObjectDialogsTest, ExceptionErrorsLeaveTheDialogOpen) {
    TF_exception dialog(window.get(), ReadException(rec->connection, "E1"), *rec, recordTabs());
    dialog.show();
    part<QPlainTextEdit>(dialog, "edt_exception")->setPlainText(" ");
    clickOk(dialog);
    EXPECT_EQ(messageTexts(), std::vector<QString>{"异常提示不能为空!"});
    EXPECT_TRUE(dialog.isVisible());

    dialogs.messages.clear();
    part<QPlainTextEdit>(dialog, "edt_exception")->setPlainText(QString(1100, 'x'));
    clickOk(dialog);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(scalar("select rdb$message from rdb$exceptions where rdb$exception_name = 'E1'"),
              "old message");
}

// --- external function ---

class FunctionDialogTest : public ObjectDialogsTest {
protected:
    std::unique_ptr<TF_function> dialog;

    // The dialog goes before the window that owns it.
    void TearDown() override {
        dialog.reset();
        ObjectDialogsTest::TearDown();
    }
    void openNew() {
        dialog = std::make_unique<TF_function>(window.get(), FunctionFields{}, *rec, recordTabs());
        dialog->show();
    }
    QTableWidget* grid() { return part<QTableWidget>(*dialog, "cxGrid3DBTableView1"); }
    void addRow(const char* type, const char* mechanism, bool returned) {
        part<QToolButton>(*dialog, "nav_insert")->click();
        const int row = grid()->currentRow();
        grid()->item(row, 1)->setText(type);
        grid()->item(row, 2)->setText(mechanism);
        grid()->item(row, 3)->setCheckState(returned ? Qt::Checked : Qt::Unchecked);
    }
    void fill(const char* name, const char* entry, const char* module) {
        part<QLineEdit>(*dialog, "edt_name")->setText(name);
        part<QLineEdit>(*dialog, "edt_entry")->setText(entry);
        part<QLineEdit>(*dialog, "edt_model")->setText(module);
    }
};

TEST_F(FunctionDialogTest, NewFunctionWhoseLibraryDoesNotExist) {
    openNew();
    EXPECT_EQ(dialog->objectName(), "F_function");
    EXPECT_EQ(dialog->windowTitle(), "函数");
    addRow("INTEGER", "", false);
    addRow("CSTRING(10)", "reference", false);
    addRow("INTEGER", "value", true);
    EXPECT_EQ(grid()->item(0, 3)->checkState(), Qt::Unchecked) << "a new row is not returned";
    EXPECT_EQ(grid()->item(2, 0)->text(), "03");
    fill("f_missing", "fn", "no_such_lib");
    clickOk(*dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(messageTexts(), std::vector<QString>{"执行成功!"});
    try {
        target.run("select F_MISSING(1, 'a') from rdb$database");
        ADD_FAILURE() << "called";
    } catch (const fb::Error& e) {
        EXPECT_NE(std::string(e.what()).find("module name or entrypoint could not be found"),
                  std::string::npos);
    }
}

// "Post" and the next row's insert keep what is still typed in a cell's editor.
TEST_F(FunctionDialogTest, AnOpenCellEditorIsPosted) {
    openNew();
    for (const char* button : {"nav_post", "nav_insert"}) {
        SCOPED_TRACE(button);
        part<QToolButton>(*dialog, "nav_insert")->click();
        const int row = grid()->currentRow();
        const QModelIndex type = grid()->model()->index(row, 1);
        grid()->edit(type);
        auto* editor = qobject_cast<QComboBox*>(grid()->indexWidget(type));
        ASSERT_NE(editor, nullptr);
        editor->setEditText("BIGINT");
        part<QToolButton>(*dialog, button)->click();
        EXPECT_EQ(grid()->item(row, 1)->text(), "BIGINT");
        EXPECT_EQ(grid()->indexWidget(type), nullptr) << "the editor is closed";
    }
}

TEST_F(FunctionDialogTest, RefusedInputKeepsTheDialogOpen) {
    struct Case {
        const char* module;
        int returnedRows;
        DialogType type;
        const char* text;  // nullptr: the server's message
    };
    const Case cases[] = {
        {"lib.so", 1, DialogType::Warning, "动态库名不需要输入后缀!"},
        {"lib", 2, DialogType::Error, "只能设置一个返回参数!"},
        {"lib", 0, DialogType::Error, "必需设置一个返回参数!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        openNew();
        dialogs.messages.clear();
        addRow("INTEGER", "", c.returnedRows > 0);
        addRow("INTEGER", "", c.returnedRows > 1);
        fill("F1", "e", c.module);
        clickOk(*dialog);
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].type, c.type);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(scalar("select count(*) from rdb$functions where rdb$system_flag = 0"), "0");
}

TEST_F(FunctionDialogTest, OnlySqlPutsTheDeclarationIntoATab) {
    const int pagesBefore = editorPages();
    auto shown = answerDialog<TF_function>([](TF_function& dialog) {
        auto* grid = part<QTableWidget>(dialog, "cxGrid3DBTableView1");
        part<QToolButton>(dialog, "nav_insert")->click();
        grid->item(0, 1)->setText("INTEGER");
        grid->item(0, 3)->setCheckState(Qt::Checked);
        part<QLineEdit>(dialog, "edt_name")->setText("F2");
        part<QLineEdit>(dialog, "edt_entry")->setText("e");
        part<QLineEdit>(dialog, "edt_model")->setText("m");
        clickOk(dialog);
    });
    EXPECT_TRUE(OpenFunctionDialog(*window, *rec, "", true));
    EXPECT_TRUE(*shown);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(editorPages(), pagesBefore + 1);
    EXPECT_EQ(
        activeEditorText(),
        "DECLARE EXTERNAL FUNCTION F2 \n RETURNS INTEGER\n  ENTRY_POINT 'e'  MODULE_NAME 'm';");
    EXPECT_EQ(scalar("select count(*) from rdb$functions where rdb$system_flag = 0"), "0");
}

// An existing function shows its arguments read-only, the returned value as the first row.
TEST_F(FunctionDialogTest, ExistingFunctionShowsItsArgumentsAndAltersTheModule) {
    target.run(
        "declare external function F1 integer, varchar(20) returns integer by value "
        "entry_point 'e1' module_name 'lib1'");
    auto shown = answerDialog<TF_function>([](TF_function& dialog) {
        auto* grid = part<QTableWidget>(dialog, "cxGrid3DBTableView1");
        EXPECT_FALSE(part<QLineEdit>(dialog, "edt_name")->isEnabled());
        EXPECT_FALSE(part<QToolButton>(dialog, "nav_insert")->isEnabled());
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(0, 0)->text(), "01");
        EXPECT_EQ(grid->item(0, 1)->text(), "INTEGER");
        EXPECT_EQ(grid->item(0, 2)->text(), "value");
        EXPECT_EQ(grid->item(0, 3)->checkState(), Qt::Checked);
        EXPECT_EQ(grid->item(2, 1)->text(), "VARCHAR(20)");
        EXPECT_EQ(grid->item(2, 3)->checkState(), Qt::Unchecked);
        EXPECT_EQ(part<QLineEdit>(dialog, "edt_model")->text(), "lib1");
        part<QLineEdit>(dialog, "edt_model")->setText("lib2");
        clickOk(dialog);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(OpenFunctionDialog(*window, *rec, "F1", false));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(messageTexts(), std::vector<QString>{"执行成功!"});
    EXPECT_EQ(scalar("select trim(rdb$module_name) from rdb$functions "
                     "where rdb$function_name = 'F1'"),
              "lib2");
}

TEST_F(ObjectDialogsTest, MissingObjectIsReportedBeforeAnyDialog) {
    try {
        OpenGeneratorDialog(*window, *rec, "GONE", false);
        ADD_FAILURE() << "opened";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "对象不存在:GONE");
    }
}

// --- layout ---

// Every label, field and button is shown whole inside the fixed window. With
// VELMORA_SCREENSHOT_DIR set (bench/screenshots.sh), each dialog is saved there as a PNG.
TEST_F(ObjectDialogsTest, TextsFitTheWindows) {
    FunctionFields function = {
        "",
        "",
        "",
        "",
        0,
        {{"INTEGER", "value", "N"}, {"CSTRING(10)", "", "N"}, {"NUMERIC(18,6)", "descriptor", "Y"}}};
    std::vector<std::pair<std::unique_ptr<ObjectDialog>, const char*>> shots;
    shots.emplace_back(std::make_unique<TF_generator>(
                           window.get(), ReadGenerator(rec->connection, "SEQ"), *rec, recordTabs()),
                       "f_generator.png");
    shots.emplace_back(std::make_unique<TF_exception>(
                           window.get(), ReadException(rec->connection, "E1"), *rec, recordTabs()),
                       "f_exception.png");
    shots.emplace_back(std::make_unique<TF_function>(window.get(), function, *rec, recordTabs()),
                       "f_function.png");
    for (auto& [dialog, file] : shots) {
        SCOPED_TRACE(file);
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "a fixed-size dialog";
        int texts = 0;
        for (QWidget* child : dialog->findChildren<QWidget*>()) {
            if (!qobject_cast<QLabel*>(child) && !qobject_cast<QAbstractButton*>(child) &&
                !qobject_cast<QLineEdit*>(child))
                continue;
            if (!child->isVisible()) continue;
            SCOPED_TRACE(child->objectName().toStdString() + " " +
                         fromQString(child->property("text").toString()));
            ++texts;
            EXPECT_GE(child->width(), child->sizeHint().width());
            const QRect placed(child->mapTo(dialog.get(), QPoint(0, 0)), child->size());
            EXPECT_TRUE(dialog->rect().contains(placed));
        }
        EXPECT_GE(texts, 5);
        const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(dialog->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(file)));
        }
    }
}

}  // namespace
