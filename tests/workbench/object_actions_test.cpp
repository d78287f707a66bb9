// The object grid's popup on the real main window: which items each category offers, and
// the delete, modify, script, view and query commands run as the user picks them.
#include "workbench/object_actions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "foundation/password_store.h"
#include "main_window_fixture.h"
#include "workbench/data_page.h"
#include "workbench/editor_tab.h"
#include "workbench/f_dialog.h"
#include "workbench/qt_text.h"

namespace {

using testing_support::MainWindowFixture;
using testing_support::TempDatabase;

constexpr const char* kObjectsDdl =
    "create table T_PARENT (ID integer not null primary key);"
    "create table T_CHILD (ID integer, PARENT_ID integer, constraint FK_CHILD foreign key "
    "(PARENT_ID) references T_PARENT (ID), constraint CK_CHILD check (ID > 0));"
    "create table \"ab\" (X integer);"
    "create table \"AB\" (X integer);"
    "create table \"a b 中文\" (X integer);"
    "insert into \"a b 中文\" (X) values (7);"
    "create table p_object (obj_name varchar(60) not null, data blob sub_type 1, "
    "flag char(1), is_active char(1));"
    "insert into p_object (obj_name, data, flag) values ('prog1', 'print 1', '1');"
    "create view V1 (K) as select ID from T_PARENT;"
    "create exception E1 'boom';"
    "create generator G1";

// The names of the popup's items in menu order, with the submenu by its own name.
QString itemNames(const QMenu& menu, bool (*wanted)(const QAction&)) {
    QStringList names;
    for (QAction* action : menu.actions())
        if (wanted(*action))
            names << (action->menu() ? action->menu()->objectName() : action->objectName());
    return names.join(' ');
}

class ObjectActionsTest : public MainWindowFixture {
protected:
    TempDatabase target{kObjectsDdl};

    void SetUp() override {
        target.connection().executeDirect(
            "create procedure P1 (A numeric(15,2), B varchar(5) not null = 'q') returns (R "
            "integer) as begin R = 1; suspend; end");
        target.connection().executeDirect(
            "create trigger TR1 for T_CHILD active before insert position 5 as begin end");
        registerDatabase("", "objects", target.file(), EncipherPassword(target.password()), "Y");
        startWindow();
        doubleClick(databaseNode("objects"));
    }

    ObjectActions& actions() { return *window->objectTree().objectActions(); }
    QMenu& popup() {
        actions().p_objectPopup();
        return *actions().popupMenu();
    }
    QTabWidget* pages() { return child<QTabWidget>("pg_main"); }
    Tdatabase_rec& record() { return *FindDatabaseRec("objects"); }

    void showCategory(const char* caption) { click(categoryNode("objects", caption)); }

    // Selects the grid rows of these names (the catalog's padding aside: a blank that begins
    // a name is part of it); the first becomes the current row.
    void selectRows(const QStringList& names) {
        auto* grid = child<ObjectGrid>("cxGrid1");
        grid->clearSelection();
        bool first = true;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            QString name = index.data().toString();
            while (name.endsWith(' ')) name.chop(1);
            if (!names.contains(name)) continue;
            if (first)
                grid->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            else
                grid->selectionModel()->select(
                    index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            first = false;
        }
        ASSERT_EQ(grid->selectionModel()->selectedRows().size(), names.size());
    }

    void pick(const char* item) {
        QAction* action = popup().findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(action->isVisible() && action->isEnabled()) << item;
        action->trigger();
    }

    struct DialogAnswer {
        bool onlySql = false;
        bool confirm = true;
    };
    struct DialogSeen {
        bool shown = false;
        QString memo;
        bool onlySqlEnabled = false;
    };
    // Answers the confirmation the next command opens modally.
    std::shared_ptr<DialogSeen> answerConfirmation(DialogAnswer answer) {
        auto seen = std::make_shared<DialogSeen>();
        QTimer::singleShot(0, [seen, answer] {
            auto* dialog = qobject_cast<TF_dialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen->shown = true;
            seen->memo = dialog->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
            auto* onlySql = dialog->findChild<QCheckBox*>("ck_only_sql");
            seen->onlySqlEnabled = onlySql->isEnabled();
            onlySql->setChecked(answer.onlySql);
            if (answer.confirm)
                dialog->findChild<QPushButton*>("btn_ok")->click();
            else
                dialog->reject();
        });
        return seen;
    }

    std::vector<std::string> tablesInCatalog() {
        fb::Query query(&target.connection(),
                        "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                        "RDB$SYSTEM_FLAG = 0 and RDB$RELATION_TYPE = 0 order by 1");
        std::vector<std::string> names;
        for (const fb::Row& row : query.open().rows) names.push_back(row.front().toText());
        return names;
    }

    // The editor's text with line ends as "\n"; the tab ends its text with one more.
    QString activeTabText() {
        EditorTab* tab = window->activeEditorTab();
        QString text = tab ? tab->editor()->toPlainText() : QString();
        text.remove('\r');
        if (text.endsWith('\n')) text.chop(1);
        return text;
    }
};

bool shownItem(const QAction& action) { return action.isVisible(); }
bool enabledItem(const QAction& action) {
    return action.isVisible() && action.isEnabled() && !action.isSeparator() && !action.menu();
}

struct PopupCase {
    const char* node;  // a category of "objects", or a root
    const char* shown;
    const char* enabled;  // what the user can pick: shown and enabled
};

// The database node comes first: right after the connect no category has set a kind yet.
const PopupCase kPopupCases[] = {
    {"objects", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_view_obj", ""},
    {"表", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_script p_view p_view_obj",
     "p_add_obj P_des_obj P_delete_obj p_script p_view p_view_obj"},
    {"视图", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_view p_view_obj",
     "p_add_obj P_des_obj P_delete_obj p_view p_view_obj"},
    {"过程", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_view_obj",
     "p_add_obj P_des_obj P_delete_obj"},
    {"函数", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_view_obj",
     "p_add_obj P_des_obj P_delete_obj"},
    {"编程", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_view_obj",
     "p_add_obj P_des_obj P_delete_obj"},
    {"异常", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_view_obj",
     "p_add_obj P_des_obj P_delete_obj"},
    {"序列", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_view_obj",
     "p_add_obj P_des_obj P_delete_obj"},
    {"索引", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_script p_view_obj",
     "P_des_obj P_delete_obj p_script"},
    {"约束", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_script p_view_obj",
     "P_des_obj P_delete_obj p_script"},
    {"验证", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_script p_view_obj",
     "P_des_obj P_delete_obj p_script"},
    {"触发器", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_script p_view_obj",
     "P_des_obj P_delete_obj p_script"},
    {"脚本库", "P_des_obj P_delete_obj p_obj_n2 p_batch", "P_des_obj P_delete_obj"},
    {"数据库", "p_add_obj P_des_obj P_delete_obj p_obj_n1 p_view_obj", ""},
};

TEST_F(ObjectActionsTest, PopupOffersTheCategorysActions) {
    for (const PopupCase& c : kPopupCases) {
        SCOPED_TRACE(c.node);
        const QString node = QString::fromUtf8(c.node);
        if (node == "objects")
            click(databaseNode(node));
        else if (node == "脚本库")
            click(window->objectTree().libraryRoot());
        else if (node == "数据库")
            click(window->objectTree().databaseRoot());
        else
            showCategory(c.node);
        EXPECT_EQ(itemNames(popup(), shownItem), QString::fromUtf8(c.shown));
        EXPECT_EQ(itemNames(popup(), enabledItem), QString::fromUtf8(c.enabled));
    }
}

TEST_F(ObjectActionsTest, DeleteDropsExactlyTheSelectedNames) {
    showCategory("表");
    selectRows({"ab", "a b 中文"});
    auto seen = answerConfirmation({});
    pick("P_delete_obj");
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->memo, "是否删除所选的 2个对象?\n\n0001    a b 中文\n0002    ab");
    EXPECT_TRUE(seen->onlySqlEnabled);
    EXPECT_EQ(tablesInCatalog(),
              (std::vector<std::string>{"AB", "P_OBJECT", "T_CHILD", "T_PARENT"}));
    EXPECT_EQ(messageTexts(), std::vector<QString>{});
    // The category was read again.
    EXPECT_FALSE(gridNames().contains("ab"));
    EXPECT_TRUE(gridNames().contains("AB"));
}

TEST_F(ObjectActionsTest, DeleteOnlyGeneratesTheStatements) {
    showCategory("表");
    selectRows({"AB", "ab", "a b 中文"});
    const int tabsBefore = pages()->count();
    auto seen = answerConfirmation({.onlySql = true});
    pick("P_delete_obj");
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(pages()->count(), tabsBefore + 1);
    EXPECT_EQ(activeTabText(),
              " DROP TABLE AB ;\n DROP TABLE \"a b 中文\" ;\n DROP TABLE \"ab\" ;");
    EXPECT_EQ(window->activeEditorTab()->typeLock(), 1);
    EXPECT_EQ(window->activeEditorTab()->sqlType(), 0);
    EXPECT_EQ(tablesInCatalog().size(), 6u);
}

TEST_F(ObjectActionsTest, DeleteWithoutConfirmationDropsNothing) {
    showCategory("表");
    selectRows({"AB"});
    auto seen = answerConfirmation({.confirm = false});
    pick("P_delete_obj");
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(tablesInCatalog().size(), 6u);
}

TEST_F(ObjectActionsTest, AFailedDropIsShownAndTheOthersGoOn) {
    showCategory("表");
    selectRows({"T_PARENT", "AB"});
    answerConfirmation({});
    pick("P_delete_obj");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
    EXPECT_EQ(dialogs.messages[0].buttons, std::vector<DialogButton>{DialogButton::Yes});
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(" DROP TABLE T_PARENT ;\n"))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(tablesInCatalog(),
              (std::vector<std::string>{"P_OBJECT", "T_CHILD", "T_PARENT", "a b 中文", "ab"}));
}

TEST_F(ObjectActionsTest, DeleteOfConstraintsNamesTheirTables) {
    showCategory("约束");
    selectRows({"FK_CHILD"});
    auto seen = answerConfirmation({.onlySql = true});
    pick("P_delete_obj");
    EXPECT_EQ(seen->memo, "是否删除所选的 1个对象?\n\n0001    T_CHILD.FK_CHILD");
    EXPECT_EQ(activeTabText(), "ALTER TABLE T_CHILD DROP CONSTRAINT FK_CHILD ;");
}

// Every statement of a generated script ends with a terminator, so the script runs as it is:
// the views' drops included, which come without one.
TEST_F(ObjectActionsTest, GeneratedDropScriptsRunAsScripts) {
    target.connection().executeDirect("create view V2 (K) as select ID from T_PARENT");
    window->objectTree().SelectCategory(categoryNode("objects", "视图"), true);
    selectRows({"V1", "V2"});
    answerConfirmation({.onlySql = true});
    pick("P_delete_obj");
    EXPECT_EQ(activeTabText(), "DROP VIEW V1 ;\nDROP VIEW V2 ;");
    child<QToolButton>("btn_run")->click();
    EXPECT_EQ(messageTexts(), std::vector<QString>{});
    EXPECT_EQ(fb::Query(&target.connection(),
                        "select count(*) from RDB$RELATIONS where RDB$VIEW_BLR is not null and "
                        "RDB$SYSTEM_FLAG = 0")
                  .open()
                  .rows.at(0)
                  .at(0)
                  .toText(),
              "0");
}

TEST_F(ObjectActionsTest, ModifyAndScriptOpenTheCatalogsScripts) {
    const struct {
        const char* category;
        const char* row;
        const char* item;
        std::string (*script)(fb::Connection&, const std::string&);
    } cases[] = {
        {"过程", "P1", "P_des_obj", ProcedureAlterScript},
        {"视图", "V1", "P_des_obj", ViewAlterScript},
        {"触发器", "TR1", "p_script", TriggerAlterScript},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        showCategory(c.category);
        selectRows({c.row});
        pick(c.item);
        const QString expected = toQString(c.script(record().connection, c.row)).remove('\r');
        EXPECT_TRUE(
            expected.startsWith(c.category == std::string("视图") ? "ALTER VIEW" : "SET TERM"));
        EXPECT_EQ(activeTabText(), expected);
        EXPECT_EQ(window->activeEditorTab()->typeLock(), 1);
        EXPECT_EQ(window->activeEditorTab()->sqlType(), 0);
    }
}

TEST_F(ObjectActionsTest, NewOpensTheTemplates) {
    const struct {
        const char* category;
        std::string text;
        std::int8_t sqlType;
    } cases[] = {
        {"视图", ViewCreateTemplate(), 0},
        {"过程", ProcedureCreateTemplate(), 0},
        {"编程", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        showCategory(c.category);
        const int tabsBefore = pages()->count();
        pick("p_add_obj");
        EXPECT_EQ(pages()->count(), tabsBefore + 1);
        EXPECT_EQ(activeTabText(), toQString(c.text).remove('\r'));
        EXPECT_EQ(window->activeEditorTab()->sqlType(), c.sqlType);
        EXPECT_EQ(window->activeEditorTab()->typeLock(), 1);
    }
}

TEST_F(ObjectActionsTest, ModifyOfAProgramOpensItsSource) {
    showCategory("编程");
    selectRows({"prog1"});
    pick("P_des_obj");
    EXPECT_EQ(activeTabText(), "print 1");
    EXPECT_EQ(window->activeEditorTab()->sqlType(), 1);
}

// The select runs in the database's own dialect, so quoted names open their rows on the
// workbench's dialect-2 connection.
TEST_F(ObjectActionsTest, QueryAsksForTheRowCountAndOpensTheRows) {
    const struct {
        std::optional<QString> answer;
        const char* row;
        const char* statement;  // nullptr: no tab opens
        int rows;
    } cases[] = {
        {QString("abc"), "a b 中文", "SELECT FIRST 200 * FROM \"a b 中文\"", 1},
        {QString("0"), "ab", "SELECT FIRST 200 * FROM \"ab\"", 0},
        {QString("15"), "T_PARENT", "SELECT FIRST 15 * FROM T_PARENT", 0},
        {std::nullopt, "T_PARENT", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        showCategory("表");
        selectRows({c.row});
        const int tabsBefore = pages()->count();
        dialogs.textAnswers.push_back(c.answer);
        pick("p_view_obj");
        if (!c.statement) {
            EXPECT_EQ(pages()->count(), tabsBefore);
            continue;
        }
        EXPECT_EQ(pages()->count(), tabsBefore + 1);
        EXPECT_EQ(activeTabText(), QString::fromUtf8(c.statement));
        EXPECT_EQ(window->activeEditorTab()->typeLock(), 0);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text.toStdString();
        auto* page = window->activeEditorTab()->page()->findChild<DataPage*>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->data().rows().active());
        EXPECT_EQ(page->data().rows().recordCount(), c.rows);
    }
}

TEST_F(ObjectActionsTest, TableDesignerRequests) {
    std::vector<TableDesignRequest> requests;
    ObjectDesigners designers;
    designers.openTable = [&](QWidget*, const TableDesignRequest& r) { requests.push_back(r); };
    actions().setDesigners(designers);
    const struct {
        const char* category;
        const char* row;
        const char* item;
        const char* table;
        const char* object;
        bool readOnly;
        std::uint8_t kind;
    } cases[] = {
        {"表", "T_PARENT", "P_des_obj", "T_PARENT", "", false, obj_kind::Table},
        {"表", "T_PARENT", "p_script", "T_PARENT", "", true, obj_kind::Table},
        {"表", "T_PARENT", "p_view", "T_PARENT", "view", false, obj_kind::Table},
        {"表", "T_PARENT", "p_add_obj", "", "", false, obj_kind::Table},
        {"视图", "V1", "p_view", "V1", "CREATE VIEW V1 AS select ID from T_PARENT", false,
         obj_kind::View},
        {"验证", "CK_CHILD", "P_des_obj", "T_CHILD", "CK_CHILD", false, obj_kind::Check},
        {"触发器", "TR1", "P_des_obj", "T_CHILD", "TR1", false, obj_kind::Trigger},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.item);
        showCategory(c.category);
        selectRows({c.row});
        requests.clear();
        pick(c.item);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].database, &record());
        EXPECT_EQ(requests[0].kind, c.kind);
        EXPECT_EQ(requests[0].tableName, c.table);
        EXPECT_EQ(requests[0].objectName, c.object);
        EXPECT_EQ(requests[0].readOnly, c.readOnly);
    }
}

}  // namespace

namespace {

// Firebird keeps " LEAD" and LEAD apart: every action on the row " LEAD" acts on it alone.
TEST_F(ObjectActionsTest, ANameThatBeginsWithABlankIsActedOnAsItIs) {
    const char* leadDdl =
        "create table \" LEAD\" (\" c\" integer not null);"
        "alter table \" LEAD\" add constraint \" uq\" unique (\" c\")";
    target.run(leadDdl);
    target.run("create table LEAD (ID integer); insert into LEAD (ID) values (1)");
    std::vector<TableDesignRequest> requests;
    ObjectDesigners designers;
    designers.openTable = [&](QWidget*, const TableDesignRequest& r) { requests.push_back(r); };
    actions().setDesigners(designers);
    showCategory("表");
    window->objectTree().SelectCategory(categoryNode("objects", "表"), true);
    for (const char* item : {"P_des_obj", "p_script", "p_view"}) {
        SCOPED_TRACE(item);
        selectRows({" LEAD"});
        requests.clear();
        pick(item);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].tableName, " LEAD");
    }

    showCategory("索引");
    window->objectTree().SelectCategory(categoryNode("objects", "索引"), true);
    selectRows({" uq"});
    requests.clear();
    pick("P_des_obj");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].objectName, " uq");
    EXPECT_EQ(requests[0].tableName, " LEAD");
    auto onlySql = answerConfirmation({true, true});
    pick("P_delete_obj");
    EXPECT_EQ(activeTabText(), "ALTER TABLE \" LEAD\" DROP CONSTRAINT \" uq\" ;");

    // The drop takes " LEAD" and leaves LEAD with its row.
    showCategory("表");
    selectRows({" LEAD"});
    auto seen = answerConfirmation({});
    pick("P_delete_obj");
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(messageTexts(), std::vector<QString>{});
    fb::Query left(&target.connection(),
                   "select '[' || trim(trailing from RDB$RELATION_NAME) || ']' from RDB$RELATIONS "
                   "where RDB$RELATION_NAME containing 'LEAD'");
    const fb::ResultSet rows = left.open();
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows.front().front().toText(), "[LEAD]");
    fb::Query count(&target.connection(), "select count(*) from LEAD");
    EXPECT_EQ(count.open().rows.front().front().toText(), "1");

    // The query opens " LEAD", which has no rows.
    target.run(leadDdl);
    window->objectTree().SelectCategory(categoryNode("objects", "表"), true);
    selectRows({" LEAD"});
    dialogs.textAnswers.push_back(QString("5"));
    pick("p_view_obj");
    EXPECT_EQ(activeTabText(), "SELECT FIRST 5 * FROM \" LEAD\"");
    auto* page = window->activeEditorTab()->page()->findChild<DataPage*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->data().rows().active());
    EXPECT_EQ(page->data().rows().recordCount(), 0);
    EXPECT_EQ(page->data().editTable(), " LEAD");
}

TEST_F(ObjectActionsTest, ObjectDialogsGetTheRowsValues) {
    std::vector<std::string> calls;
    ObjectDesigners designers;
    designers.openException = [&](QWidget*, Tdatabase_rec&, const std::string& name,
                                  const std::string& message, const std::string&) {
        calls.push_back("exception " + name + " " + message);
    };
    designers.openGenerator = [&](QWidget*, Tdatabase_rec&, const std::string& name,
                                  std::int64_t, const std::string&) {
        calls.push_back("generator " + name);
    };
    designers.openFunction = [&](QWidget*, Tdatabase_rec&, const std::string& name) {
        calls.push_back("function " + name);
    };
    actions().setDesigners(designers);
    showCategory("异常");
    selectRows({"E1"});
    pick("P_des_obj");
    pick("p_add_obj");
    showCategory("序列");
    selectRows({"G1"});
    pick("P_des_obj");
    showCategory("函数");
    pick("p_add_obj");
    EXPECT_EQ(calls, (std::vector<std::string>{"exception E1 boom", "exception  ", "generator G1",
                                               "function "}));
}

}  // namespace

namespace {

// Tabs answer to a name without its case and outer blanks: the scripts of " LEAD", LEAD and a
// procedure " LEAD" each open in a tab of their own, and a script opened again shows its tab.
TEST_F(ObjectActionsTest, ScriptsOfNamesThatReadAlikeOpenInTabsOfTheirOwn) {
    target.run("create table LEAD (ID integer); insert into LEAD (ID) values (1);"
               "create trigger \" LEAD\" for LEAD before insert as begin end;"
               "create trigger LEAD for LEAD after insert as begin end;"
               "create procedure \" LEAD\" returns (B integer) as begin end");
    const struct {
        const char* category;
        const char* row;
        const char* item;
        const char* header;  // the script's second line
        int newTabs;
    } cases[] = {
        {"触发器", " LEAD", "p_script", "ALTER TRIGGER \" LEAD\" ACTIVE BEFORE INSERT POSITION 0", 1},
        {"触发器", "LEAD", "p_script", "ALTER TRIGGER LEAD ACTIVE AFTER INSERT POSITION 0", 1},
        {"过程", " LEAD", "P_des_obj", "ALTER PROCEDURE \" LEAD\"(", 1},
        {"触发器", " LEAD", "p_script", "ALTER TRIGGER \" LEAD\" ACTIVE BEFORE INSERT POSITION 0", 0},
        {"触发器", "LEAD", "p_script", "ALTER TRIGGER LEAD ACTIVE AFTER INSERT POSITION 0", 0},
        {"过程", " LEAD", "P_des_obj", "ALTER PROCEDURE \" LEAD\"(", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " [" + c.row + "]");
        window->objectTree().SelectCategory(categoryNode("objects", c.category), true);
        selectRows({c.row});
        const int tabsBefore = pages()->count();
        pick(c.item);
        EXPECT_EQ(pages()->count(), tabsBefore + c.newTabs);
        EXPECT_EQ(activeTabText().section('\n', 1, 1), QString::fromUtf8(c.header));
    }
}

}  // namespace

namespace {

class TwoDatabaseObjectActionsTest : public ObjectActionsTest {
protected:
    TempDatabase other{"create table LEAD (ID integer);"
                       "create trigger \" LEAD\" for LEAD after insert as begin end"};

    void SetUp() override {
        registerDatabase("", "other", other.file(), EncipherPassword(other.password()), "Y");
        ObjectActionsTest::SetUp();
        doubleClick(databaseNode("other"));
    }
};

// Triggers of one name in two databases are two objects: each script has its own tab.
TEST_F(TwoDatabaseObjectActionsTest, ScriptsOfOneNameInTwoDatabasesOpenInTabsOfTheirOwn) {
    target.run("create table LEAD (ID integer);"
               "create trigger \" LEAD\" for LEAD before insert as begin end");
    const struct {
        const char* database;
        const char* header;
        int newTabs;
    } cases[] = {
        {"objects", "ALTER TRIGGER \" LEAD\" ACTIVE BEFORE INSERT POSITION 0", 1},
        {"other", "ALTER TRIGGER \" LEAD\" ACTIVE AFTER INSERT POSITION 0", 1},
        {"objects", "ALTER TRIGGER \" LEAD\" ACTIVE BEFORE INSERT POSITION 0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        window->objectTree().SelectCategory(categoryNode(c.database, "触发器"), true);
        selectRows({" LEAD"});
        const int tabsBefore = pages()->count();
        pick("p_script");
        EXPECT_EQ(pages()->count(), tabsBefore + c.newTabs);
        EXPECT_EQ(activeTabText().section('\n', 1, 1), QString::fromUtf8(c.header));
    }
}

}  // namespace
