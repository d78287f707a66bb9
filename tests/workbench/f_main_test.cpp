// The main window against a real master database that registers real fixture databases: the
// tree's connects, disconnects, refreshes and popup, the toolbar by page, editor tabs, file
// save, closing, and the refusals while a run holds a connection.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QAbstractButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "foundation/dm_data.h"
#include "foundation/password_store.h"
#include "interpreter/fun_rec.h"
#include "interpreter/registry.h"
#include "main_window_fixture.h"
#include "recording_dialogs.h"
#include "support/scoped_key_folder.h"
#include "support/temp_database.h"
#include "workbench/connection_use.h"
#include "workbench/f_main.h"
#include "workbench/object_grid.h"
#include "workbench/object_tree.h"
#include "workbench/qt_text.h"
#include "workbench/script_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDatabase;

// Exercises the main window end to end against real databases. Before the window starts, SetUp
// registers fix (this schema plus a procedure and a trigger), plain and manual (two names for one
// single-table file, only manual without auto-login) and broken (a missing file). Tests act
// through tree clicks, toolbar buttons, popup slots and the window's public calls. They read
// results back from widgets found by object name, the global record and connection lists, and the
// dialogs recorder. The recorder logs every message and answers questions from buttonAnswers,
// which a test fills before the call that asks.
constexpr const char* kFixtureDdl =
    "create table customers (id integer not null primary key, name varchar(40));"
    "create table orders (id integer not null primary key, customer_id integer "
    "references customers(id), amount numeric(12,2) check (amount >= 0));"
    "create view big_orders as select * from orders where amount > 100;"
    "create generator gen_orders;"
    "create exception e_fixture 'fixture failure';"
    "create table p_object (obj_name varchar(1024) not null, data blob sub_type text, "
    "flag integer)";

// These are the category captions in the order a connected database lists them. fix shows all
// eleven; plain, whose schema has no p_object, shows them without 编程.
const std::vector<QString> kAllCategories{"表", "视图", "过程", "函数", "编程", "索引",
                                          "约束", "验证", "触发器", "异常", "序列"};

// Returns item texts in index order; an empty combo gives an empty list, which the disconnect and
// failed-login tests compare against.
QStringList comboTexts(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// Both TempDatabase members are built before SetUp runs, so their files exist when SetUp adds the
// procedure and trigger to fix and registers the four entries.
class MainWindowTest : public testing_support::MainWindowFixture {
protected:
    TempDatabase fixture{kFixtureDdl};
    TempDatabase plain{"create table only_table (id integer)"};

    void SetUp() override {
        fixture.connection().executeDirect(
            "create procedure add_one (x integer) returns (y integer) as begin y = x + 1; "
            "suspend; end");
        fixture.connection().executeDirect(
            "create trigger orders_bi for orders before insert as begin "
            "if (new.id is null) then new.id = gen_id(gen_orders, 1); end");
        // The path is padded with blanks, yet the auto-login tests still connect fix, so the
        // stored path is trimmed before use. The last argument is Y for auto-login; manual alone
        // gets N.
        registerDatabase("", "fix", "  " + fixture.file() + "  ",
                         EncipherPassword(fixture.password()), "Y");
        registerDatabase("", "plain", plain.file(), "", "Y");
        registerDatabase("", "manual", plain.file(), "", "N");
        registerDatabase("", "broken", "/nonexistent/folder/none.fdb", "", "Y");
        // Registration comes before startWindow, and the roots test expects all four names as soon
        // as the window exists.
        startWindow();
    }

    QString statusText() { return child<QLabel>("StatusBar1Panel0")->text(); }
    // The close box of a page, on whichever side the style puts it.
    QAbstractButton* tabCloseBox(int index) {
        QTabBar* bar = child<QTabWidget>("pg_main")->tabBar();
        QWidget* box = bar->tabButton(index, QTabBar::RightSide);
        if (!box) box = bar->tabButton(index, QTabBar::LeftSide);
        return qobject_cast<QAbstractButton*>(box);
    }
    // Returns only the texts of recorded messages, so a whole sequence compares in one expectation
    // or streams out on failure.
    std::vector<QString> messageTexts() const {
        std::vector<QString> texts;
        for (const DialogRequest& r : dialogs.messages) texts.push_back(r.text);
        return texts;
    }
};

TEST_F(MainWindowTest, RootsListTheRegisteredDatabasesAndTheLibrary) {
    // There are two roots only, databases and the script library; SetUp registers nothing in the
    // library, so it has no children.
    ASSERT_EQ(tree()->topLevelItemCount(), 2);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("数据库"));
    EXPECT_EQ(tree()->topLevelItem(1)->text(0), QStringLiteral("脚本库"));
    EXPECT_EQ(childTexts(tree()->topLevelItem(0)),
              QStringList({"fix", "plain", "manual", "broken"}));
    EXPECT_EQ(tree()->topLevelItem(1)->childCount(), 0);
}

TEST_F(MainWindowTest, AutoLoginAddsTheCategoriesInOrder) {
    const struct {
        QString name;
        bool hasPrograms;
    } cases[] = {{"fix", true}, {"plain", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        doubleClick(databaseNode(c.name));
        QStringList expected;
        for (const QString& caption : kAllCategories)
            if (c.hasPrograms || caption != QStringLiteral("编程")) expected << caption;
        EXPECT_EQ(childTexts(databaseNode(c.name)), expected);
        Tdatabase_rec* rec = FindDatabaseRec(fromQString(c.name));
        ASSERT_NE(rec, nullptr);
        EXPECT_TRUE(rec->connection.connected());
        EXPECT_EQ(window->objectTree().currentDatabase(), rec);
        EXPECT_EQ(window->TargetDatabase(), rec);
        EXPECT_EQ(ConnectionList.find(fromQString(c.name)), &rec->connection);
        EXPECT_EQ(rec->dataset(CatalogCategory::StoredPrograms).active(), c.hasPrograms);
    }
    // After both connect, the database box lists only the connected ones, in the order they
    // connected; manual and broken are absent.
    EXPECT_EQ(comboTexts(child<QComboBox>("cmb_database")), QStringList({"fix", "plain"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, CategoriesShowTheirObjectsInTheGrid) {
    doubleClick(databaseNode("fix"));
    Tdatabase_rec* rec = FindDatabaseRec("fix");
    const struct {
        QString caption;
        // objKind is the value obj_kind takes once the category node is clicked: 0 tables, 1
        // views, 3 procedures, 6 triggers, 9 编程, 11 sequences, 12 exceptions.
        int objKind;
        QStringList names;
    } cases[] = {
        {"表", 0, {"CUSTOMERS", "ORDERS", "P_OBJECT"}},
        {"视图", 1, {"BIG_ORDERS"}},
        {"过程", 3, {"ADD_ONE"}},
        {"触发器", 6, {"ORDERS_BI"}},
        {"序列", 11, {"GEN_ORDERS"}},
        {"异常", 12, {"E_FIXTURE"}},
        {"编程", 9, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        click(categoryNode("fix", c.caption));
        EXPECT_EQ(rec->obj_kind, c.objKind);
        EXPECT_EQ(gridNames(), c.names);
        // The status reads current row over total: three tables give 第 1 / 共 3, and the empty 编程
        // grid gives 第 0 / 共 0.
        EXPECT_EQ(statusText(), QStringLiteral("第 %1 / 共 %2")
                                    .arg(c.names.isEmpty() ? 0 : 1)
                                    .arg(c.names.size()));
    }
    // Triggers and constraints name their table in the second column.
    click(categoryNode("fix", "触发器"));
    auto* grid = child<ObjectGrid>("cxGrid1");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("归属名称"));
    // Column 1 of the single trigger row names ORDERS; the value is trimmed so padding in the cell
    // does not matter.
    EXPECT_EQ(grid->model()->index(0, 1).data().toString().trimmed(), "ORDERS");
}

TEST_F(MainWindowTest, DisconnectKeepsTheRecordAndItsRowsAndReconnectEntersItOnce) {
    doubleClick(databaseNode("fix"));
    click(categoryNode("fix", "表"));
    Tdatabase_rec* rec = FindDatabaseRec("fix");
    tree()->setCurrentItem(databaseNode("fix"));
    // On a connected node the slot disconnects. The record stays registered and its tables dataset
    // keeps the three rows it read. The tree children, the box entry and the current database are
    // cleared.
    window->objectTree().p_connectionClick();

    EXPECT_FALSE(rec->connection.connected());
    EXPECT_EQ(databaseNode("fix")->childCount(), 0);
    EXPECT_TRUE(comboTexts(child<QComboBox>("cmb_database")).isEmpty());
    EXPECT_EQ(FindDatabaseRec("fix"), rec);
    EXPECT_EQ(ConnectionList.find("fix"), &rec->connection);
    EXPECT_EQ(rec->dataset(CatalogCategory::Tables).recordCount(), 3);
    EXPECT_EQ(window->objectTree().currentDatabase(), nullptr);
    EXPECT_TRUE(gridNames().isEmpty());

    // The popup's "连接" on a node without children connects it again.
    tree()->setCurrentItem(databaseNode("fix"));
    window->objectTree().p_connectionClick();
    EXPECT_TRUE(rec->connection.connected());
    EXPECT_EQ(databaseNode("fix")->childCount(), static_cast<int>(kAllCategories.size()));
    // One removal followed by a failed find shows that reconnecting did not add a second entry for
    // fix.
    ConnectionList.remove("fix");
    EXPECT_EQ(ConnectionList.find("fix"), nullptr);  // it was there only once
}

TEST_F(MainWindowTest, DoubleClickOnAnExpandedDatabaseMakesItCurrentAndAddsNothing) {
    doubleClick(databaseNode("fix"));
    click(categoryNode("fix", "表"));
    // This table is created behind the window's back, so the tables grid keeps three rows until a
    // refresh reads the catalog again.
    fixture.connection().executeDirect("create table later_table (id integer)");
    doubleClick(databaseNode("fix"));
    EXPECT_EQ(window->objectTree().currentDatabase(), FindDatabaseRec("fix"));
    EXPECT_EQ(databaseNode("fix")->childCount(), static_cast<int>(kAllCategories.size()));
    EXPECT_TRUE(gridNames().isEmpty());
    // Only "刷新" reads the catalog again; on the database node the grid ends on "序列".
    click(categoryNode("fix", "表"));
    EXPECT_EQ(gridNames().size(), 3);
    tree()->setCurrentItem(databaseNode("fix"));
    window->objectTree().p_refreshClick();
    // obj_kind 11 is the sequences category, which matches the grid's single GEN_ORDERS row.
    EXPECT_EQ(FindDatabaseRec("fix")->obj_kind, 11);
    EXPECT_EQ(gridNames(), QStringList({"GEN_ORDERS"}));
    click(categoryNode("fix", "表"));
    EXPECT_EQ(gridNames().size(), 4);
}

TEST_F(MainWindowTest, FailedAutoLoginShowsTheConnectErrorAndAddsNothing) {
    doubleClick(databaseNode("broken"));
    // Exactly one error box appears, and its text begins with the connect-error prefix; on failure
    // the whole message is streamed out.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("连接错误:")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(databaseNode("broken")->childCount(), 0);
    EXPECT_EQ(ConnectionList.find("broken"), nullptr);
    EXPECT_TRUE(comboTexts(child<QComboBox>("cmb_database")).isEmpty());
}

TEST_F(MainWindowTest, WithoutAutoLoginTheRegistrationDialogAsksAndCancelAddsNothing) {
    QString shownDialog;
    // Queued before the double-click, this fires inside the registration dialog's modal loop,
    // records its object name and rejects it. If no modal widget is active, shownDialog stays
    // empty and the next check fails.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shownDialog = dialog->objectName();
            dialog->reject();
        }
    });
    doubleClick(databaseNode("manual"));
    EXPECT_EQ(shownDialog, "F_database");
    EXPECT_EQ(databaseNode("manual")->childCount(), 0);
    EXPECT_EQ(ConnectionList.find("manual"), nullptr);
    ASSERT_NE(FindDatabaseRec("manual"), nullptr);
    EXPECT_FALSE(FindDatabaseRec("manual")->connection.connected());
}

TEST_F(MainWindowTest, PopupItemsFollowTheSelectedNode) {
    doubleClick(databaseNode("fix"));
    QMenu* menu = window->objectTree().popupMenu();
    auto item = [&](const char* name) { return menu->findChild<QAction*>(name); };
    struct Expect {
        const char* name;
        bool visible;
        bool enabled;
    };
    // On connected fix, edit, delete and data transfer are disabled while properties and refresh
    // stay enabled. On unconnected plain, edit and delete are enabled and refresh is not.
    // connectionText is 断开 only on a connected node.
    const struct {
        const char* trace;
        QTreeWidgetItem* node;
        std::vector<Expect> items;
        QString connectionText;
    } cases[] = {
        {"root", window->objectTree().databaseRoot(),
         {{"p_dbadd", true, true}, {"p_connection", false, true}, {"p_refresh", false, true}},
         "连接"},
        {"connected", databaseNode("fix"),
         {{"p_connection", true, true}, {"p_dbadd", true, true}, {"p_dbedit", true, false},
          {"p_dbdelete", true, false}, {"p_dbproperty", true, true}, {"p_refresh", true, true},
          {"p_data_tran", true, false}},
         "断开"},
        {"not connected", databaseNode("plain"),
         {{"p_connection", true, true}, {"p_dbedit", true, true}, {"p_dbdelete", true, true},
          {"p_refresh", true, false}, {"p_data_tran", true, false}},
         "连接"},
        {"category", categoryNode("fix", "表"),
         {{"p_refresh", true, true}, {"p_dbadd", false, true}, {"p_connection", false, true}},
         "连接"},
        {"library", window->objectTree().libraryRoot(),
         {{"p_refresh", false, true}, {"p_dbadd", false, true}},
         "连接"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        tree()->setCurrentItem(c.node);
        // p_databasePopup recomputes every item for the node just made current.
        window->objectTree().p_databasePopup();
        for (const Expect& e : c.items) {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(item(e.name)->isVisible(), e.visible);
            // A hidden action reads as disabled as well.
            if (e.visible) {
                EXPECT_EQ(item(e.name)->isEnabled(), e.enabled);
            }
        }
        // The caption is checked in every case expecting 断开, but for 连接 only where the action is
        // visible. This skips the hidden p_connection on root, category and library.
        if (c.connectionText != "连接" || item("p_connection")->isVisible()) {
            EXPECT_EQ(item("p_connection")->text(), c.connectionText);
        }
    }
}

TEST_F(MainWindowTest, LibraryOrAnUnconnectedNodeLeavesNoTargetDatabase) {
    // A single click on an unconnected node leaves no target, and RequireTargetDatabase reports
    // this with one message and returns false.
    click(databaseNode("plain"));
    EXPECT_EQ(window->TargetDatabase(), nullptr);
    EXPECT_FALSE(window->RequireTargetDatabase());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("请选择要运行的数据库!"));

    doubleClick(databaseNode("fix"));
    click(window->objectTree().libraryRoot());
    // From the library the target is the database box's choice.
    EXPECT_EQ(window->TargetDatabase(), FindDatabaseRec("fix"));
}

TEST_F(MainWindowTest, ToolbarFollowsTheActivePage) {
    auto enabled = [&](const char* name) { return child<QWidget>(name)->isEnabled(); };
    const char* tabButtons[] = {"btn_beg", "btn_step", "btn_trace", "btn_continue", "btn_end",
                                "btn_run", "btn_find", "btn_replace", "cmb_sql_type"};
    // With only page 0 open, btn_new is enabled while every tab-bound control is off.
    EXPECT_TRUE(enabled("btn_new"));
    for (const char* name : tabButtons) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(enabled(name));
    }

    doubleClick(databaseNode("fix"));
    child<QToolButton>("btn_new")->click();
    child<QToolButton>("btn_new")->click();
    auto* pages = child<QTabWidget>("pg_main");
    ASSERT_EQ(pages->count(), 3);
    const std::string first = pages->tabText(1).toStdString();
    const std::string second = pages->tabText(2).toStdString();
    // Tabs are named debug_ followed by a number; substr(6) drops those six characters, so debug_4
    // must follow debug_3.
    ASSERT_EQ(first.rfind("debug_", 0), 0u) << first;
    EXPECT_EQ(std::stoi(second.substr(6)), std::stoi(first.substr(6)) + 1);
    // The newest tab becomes current; page 0 is always there, so two new tabs sit at 1 and 2.
    EXPECT_EQ(pages->currentIndex(), 2);
    // A tab created while fix is current takes fix as its database and SQL type 0, and the type
    // box shows the tab's type.
    EXPECT_EQ(window->activeEditorTab()->database(), FindDatabaseRec("fix"));
    EXPECT_EQ(window->activeEditorTab()->sqlType(), 0);
    EXPECT_TRUE(enabled("btn_run"));
    EXPECT_TRUE(enabled("cmb_sql_type"));
    EXPECT_EQ(child<QComboBox>("cmb_sql_type")->currentIndex(), 0);
    // A Firebird script cannot be debugged; nothing is being debugged yet.
    for (const char* name : {"btn_beg", "btn_step", "btn_end"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(enabled(name));
    }
    for (const char* name : {"btn_find", "btn_replace"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(enabled(name));
    }

    EXPECT_EQ(window->debugOwner(), nullptr);
    // Making a tab the debug owner locks its editor, and clearing the owner unlocks it.
    window->SetDebugOwner(window->activeEditorTab());
    EXPECT_TRUE(window->activeEditorTab()->editor()->isReadOnly());
    window->SetDebugOwner(nullptr);
    EXPECT_FALSE(window->activeEditorTab()->editor()->isReadOnly());

    pages->setCurrentIndex(0);
    EXPECT_FALSE(enabled("btn_run"));
    EXPECT_FALSE(enabled("cmb_sql_type"));
}

TEST_F(MainWindowTest, RunningASelectShowsItsRowsOnAResultPage) {
    doubleClick(databaseNode("fix"));
    // The rows are inserted through the fixture's own connection, and the script run through the
    // window still sees both of them.
    fixture.connection().executeDirect("insert into customers values (1, 'Ann')");
    fixture.connection().executeDirect("insert into customers values (2, 'Bob')");
    child<QToolButton>("btn_new")->click();
    EditorTab* tab = window->activeEditorTab();
    tab->editor()->setPlainText("select id, name from customers order by id;");
    child<QToolButton>("btn_run")->click();
    // front() is evaluated only when the expectation fails, and then the list holds at least one
    // text.
    EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
    auto* results = tab->page()->findChild<QTableView*>("dgrid_result");
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->model()->rowCount(), 2);
    EXPECT_EQ(results->model()->index(1, 1).data().toString(), "Bob");
    EXPECT_FALSE(tab->running());
    // Once the run ends nothing holds the connection, so a later disconnect or close would not be
    // refused for it.
    EXPECT_FALSE(ConnectionInUse(&FindDatabaseRec("fix")->connection));
}

TEST_F(MainWindowTest, CommandsThatWouldPullAConnectionFromARunAreRefused) {
    doubleClick(databaseNode("fix"));
    Tdatabase_rec* rec = FindDatabaseRec("fix");
    {
        // While this guard lives the connection counts as in use; it is released at the closing
        // brace.
        ConnectionUse run(&rec->connection);  // what a run holds while print turns the loop
        tree()->setCurrentItem(databaseNode("fix"));
        window->objectTree().p_connectionClick();
        // The disconnect was refused: fix is still connected and its categories remain.
        EXPECT_TRUE(rec->connection.connected());
        EXPECT_EQ(databaseNode("fix")->childCount(), static_cast<int>(kAllCategories.size()));

        // Page 0 is selected so close goes to quitting rather than closing an editor tab, as the
        // close test shows it otherwise would.
        child<QTabWidget>("pg_main")->setCurrentIndex(0);
        EXPECT_FALSE(window->close());
        EXPECT_FALSE(DatabaseRecList().empty());
    }
    // Exactly two busy messages are expected, one per refused command, so close was refused before
    // any quit question.
    EXPECT_EQ(messageTexts(), std::vector<QString>(2, QString::fromUtf8(kConnectionBusyText)));
}

TEST_F(MainWindowTest, SaveAppendsSqlWithoutAPointAndAsksBeforeOverwriting) {
    child<QToolButton>("btn_new")->click();
    window->activeEditorTab()->editor()->setPlainText("select 1 from rdb$database;");
    // save.d puts a point in the folder name. The dotted/plain case is saved with no suffix, so a
    // point anywhere in the chosen path stops .sql being appended.
    const fs::path folder = fs::path(testing_support::runDirectory()) / "save_cases";
    const fs::path dotted = fs::path(testing_support::runDirectory()) / "save.d";
    fs::create_directories(folder);
    fs::create_directories(dotted);
    // old.sql exists beforehand, so choosing old raises the overwrite question.
    std::ofstream(folder / "old.sql") << "old";

    // script gains .sql and note.txt keeps its own extension. The last two cases both choose old,
    // which becomes the existing old.sql: No leaves its content and the later Yes replaces it, so
    // their order matters.
    const struct {
        fs::path chosen;
        std::vector<DialogButton> answers;
        fs::path written;
        std::string content;
        bool asked;
    } cases[] = {
        {folder / "script", {}, folder / "script.sql", "select 1 from rdb$database;", false},
        {folder / "note.txt", {}, folder / "note.txt", "select 1 from rdb$database;", false},
        {dotted / "plain", {}, dotted / "plain", "select 1 from rdb$database;", false},
        {folder / "old", {DialogButton::No}, folder / "old.sql", "old", true},
        {folder / "old", {DialogButton::Yes}, folder / "old.sql", "select 1 from rdb$database;",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.string());
        dialogs.messages.clear();
        // Each case starts with an empty message log and only its own answers queued.
        dialogs.buttonAnswers.assign(c.answers.begin(), c.answers.end());
        window->SaveActiveTabTo(toQString(c.chosen.string()));
        EXPECT_EQ(ReadScriptFile(c.written.string()), c.content);
        ASSERT_EQ(dialogs.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("文件已存在,是否覆盖?"));
            EXPECT_EQ(dialogs.messages[0].buttons,
                      (std::vector<DialogButton>{DialogButton::Yes, DialogButton::No}));
        }
    }
}

TEST_F(MainWindowTest, OpeningAFileReadsUtf8OrGb18030) {
    const fs::path file = fs::path(testing_support::runDirectory()) / "gb.sql";
    // The file holds bytes that are not UTF-8, and the expected editor text below shows they are
    // read as GB18030.
    std::ofstream(file, std::ios::binary) << "-- \xD6\xF7\xBF\xE2\nselect 1 from rdb$database;";
    Tfun_rec* entry = window->OpenEditorTab("", "", file.string(), 0, 0);
    ASSERT_NE(entry, nullptr);
    EditorTab* tab = window->activeEditorTab();
    EXPECT_EQ(tab->editor()->toPlainText(),
              QStringLiteral("-- 主库\nselect 1 from rdb$database;"));
    EXPECT_EQ(tab->fileName(), toQString(file.string()));
    // Saved unchanged, the file keeps its bytes.
    dialogs.buttonAnswers = {DialogButton::Yes};
    ASSERT_TRUE(window->SaveActiveTabTo(toQString(file.string())));
    std::ifstream saved(file, std::ios::binary);
    // Comparing raw bytes shows the save writes back the bytes the file was read from, not a UTF-8
    // form.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
              "-- \xD6\xF7\xBF\xE2\nselect 1 from rdb$database;");
    // A path that does not exist opens an empty tab.
    window->OpenEditorTab("", "", "/nonexistent/x.sql", 0, 0);
    EXPECT_EQ(window->activeEditorTab()->editor()->toPlainText(), QString());
}

TEST_F(MainWindowTest, CloseShutsTheActiveTabFirstThenAsksBeforeQuitting) {
    doubleClick(databaseNode("fix"));
    child<QToolButton>("btn_new")->click();
    auto* pages = child<QTabWidget>("pg_main");
    // Each editor tab has one FunRecList entry, so closing the tab must shrink the list by one.
    const std::size_t entries = FunRecList.size();
    EXPECT_FALSE(window->close());
    EXPECT_EQ(pages->count(), 1);
    EXPECT_EQ(FunRecList.size(), entries - 1);
    EXPECT_TRUE(dialogs.messages.empty());

    dialogs.buttonAnswers = {DialogButton::No};
    // On page 0 close asks an information question, and No keeps the window and every registered
    // record.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("是否退出?"));
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Information);
    EXPECT_FALSE(DatabaseRecList().empty());

    dialogs.buttonAnswers = {DialogButton::Yes};
    // Yes lets the window close, and closing empties the database record list.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(DatabaseRecList().empty());
}

// Typed text is not thrown away unasked: the tab's close box and the window's close both ask
// when the text changed since the tab was opened, loaded or saved.
TEST_F(MainWindowTest, ClosingATabWithChangedTextAsksFirst) {
    const fs::path file = fs::path(testing_support::runDirectory()) / "close_question.sql";
    std::ofstream(file) << "select 1 from rdb$database;";
    const fs::path saved = fs::path(testing_support::runDirectory()) / "close_saved.sql";
    // New uses btn_new; File and WithText go through OpenEditorTab, with a file path or with ready
    // text and no file.
    enum class Opened { New, File, WithText };
    // Each row gives how the tab opens, whether text is typed, whether it is saved afterwards or
    // closed through the window, the queued answers, and whether a question and a close are
    // expected.
    const struct {
        const char* what;
        Opened opened;
        bool typed;
        bool savedAfterwards;
        bool viaWindow;
        std::vector<DialogButton> answers;
        bool asked;
        bool closed;
    } cases[] = {
        {"a new tab nobody typed in", Opened::New, false, false, false, {}, false, true},
        {"typed text kept by No", Opened::New, true, false, false, {DialogButton::No}, true, false},
        {"typed text given up by Yes", Opened::New, true, false, false, {DialogButton::Yes}, true,
         true},
        {"typed text and the window's close", Opened::New, true, false, true, {DialogButton::No},
         true, false},
        {"typed text saved", Opened::New, true, true, false, {}, false, true},
        {"a loaded file", Opened::File, false, false, true, {}, false, true},
        {"a loaded file typed in", Opened::File, true, false, false, {DialogButton::No}, true,
         false},
        {"an object's text", Opened::WithText, false, false, false, {}, false, true},
    };
    auto* pages = child<QTabWidget>("pg_main");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.opened == Opened::New)
            child<QToolButton>("btn_new")->click();
        else
            window->OpenEditorTab("", c.opened == Opened::WithText ? "select 2 from rdb$database" : "",
                                  c.opened == Opened::File ? file.string() : "", 0, 0);
        EditorTab* tab = window->activeEditorTab();
        ASSERT_NE(tab, nullptr);
        // keyClicks types into the editor as a user would, which marks the text as changed.
        if (c.typed) QTest::keyClicks(tab->editor(), "where 1 = 1");
        if (c.savedAfterwards) {
            // Saving counts as a fresh starting point, so the later close asks nothing.
            ASSERT_TRUE(window->SaveActiveTabTo(toQString(saved.string())));
        }
        dialogs.messages.clear();
        dialogs.buttonAnswers.assign(c.answers.begin(), c.answers.end());
        if (c.viaWindow) {
            // With an editor tab active, the window's close goes to that tab and does not quit, so
            // it returns false whatever the answer.
            EXPECT_FALSE(window->close());
        } else {
            QAbstractButton* closeBox = tabCloseBox(pages->currentIndex());
            ASSERT_NE(closeBox, nullptr);
            closeBox->click();
        }
        ASSERT_EQ(dialogs.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("文本已修改,是否放弃修改并关闭?"));
            EXPECT_EQ(dialogs.messages[0].type, DialogType::Warning);
            EXPECT_EQ(dialogs.messages[0].buttons,
                      (std::vector<DialogButton>{DialogButton::Yes, DialogButton::No}));
        }
        // The tab counts as closed once another tab is active; a tab kept by No is still the
        // active one.
        EXPECT_EQ(window->activeEditorTab() != tab, c.closed);
        // Out of the way of the next case.
        if (!c.closed) {
            EXPECT_TRUE(window->CloseEditorTab(tab));
        }
    }
    EXPECT_EQ(pages->count(), 1);
}

}  // namespace
