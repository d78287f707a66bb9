// The table designer's window on a real database: its pages filled from the catalog, edits in
// the grid and the panels, the generated script and "执行".
#include "designers/f_table.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QAction>
#include <QApplication>

#include "designer_fixture.h"
#include "designers/column_grid_model.h"
#include "workbench/recording_dialogs.h"

using namespace designer_testing;

namespace {

class TableDesignerWindow : public ::testing::Test {
protected:
    RecordingDialogs dialogs;
    DesignerDatabase db{"WindowDb"};
    std::unique_ptr<TF_table> window;

    void SetUp() override { db.createItems(); }

    void open(std::uint8_t kind, const std::string& table, const std::string& object,
              bool scriptOnly = false) {
        window = std::make_unique<TF_table>(nullptr, &db.rec(), kind, table, object, scriptOnly);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }
    template <typename T>
    T* child(const char* name) {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void showPage(const char* name) {
        child<QTabWidget>("PageControl1")->setCurrentWidget(child<QWidget>(name));
    }
    QStringList listed(const char* list) {
        QStringList names;
        auto* widget = child<QListWidget>(list);
        for (int i = 0; i < widget->count(); ++i) names << widget->item(i)->text();
        return names;
    }
    QAbstractItemModel* grid() { return child<QTableView>("dgrid_table")->model(); }
    int gridRowOf(const QString& name) {
        for (int row = 0; row < grid()->rowCount(); ++row)
            if (grid()->index(row, ColumnGridModel::Name).data().toString() == name) return row;
        return -1;
    }
    QString script() { return child<QPlainTextEdit>("edt_text")->toPlainText(); }
};

TEST_F(TableDesignerWindow, PagesShowTheTableAsTheCatalogHoldsIt) {
    open(0, "ITEMS", "");
    EXPECT_EQ(window->objectName(), "F_table");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("表:ITEMS"));
    EXPECT_EQ(grid()->rowCount(), 24);
    EXPECT_EQ(grid()->index(0, ColumnGridModel::Name).data().toString(), "ID");
    EXPECT_FALSE(grid()->index(0, ColumnGridModel::Key).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(child<QLineEdit>("edt_remark")->text(), "The items");
    showPage("tab_index");
    EXPECT_EQ(listed("list_index").size(), 7);
    EXPECT_FALSE(child<QListWidget>("list_index")->item(0)->icon().isNull());
    showPage("tab_foreign");
    EXPECT_EQ(listed("list_foreign").size(), 2);
    showPage("tab_chk");
    EXPECT_TRUE(listed("list_check").contains("CK_ITEMS_SMALL"));
    showPage("tab_trigger");
    EXPECT_EQ(listed("list_trigger"), (QStringList{"TG_ITEMS_AU", "TG_ITEMS_BI"}));
    showPage("tab_sql");
    EXPECT_EQ(script(), "");
}

TEST_F(TableDesignerWindow, AnIndexOpenedByNameIsSelectedAndItsPanelFilled) {
    open(4, "ITEMS", "ix_items_stamp");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("索引:ITEMS.ix_items_stamp"));
    EXPECT_EQ(child<QLineEdit>("edt_index_name")->text(), "IX_ITEMS_STAMP");
    EXPECT_EQ(child<QComboBox>("cmb_sort")->currentText(), QString::fromUtf8("降序"));
    EXPECT_EQ(child<QComboBox>("cmb_unique")->currentText(), QString::fromUtf8("非唯一"));
    auto* segments = child<QTableWidget>("dbview_indexs");
    EXPECT_EQ(qobject_cast<QComboBox*>(segments->cellWidget(1, 0))->currentText(), "ID");
}

TEST_F(TableDesignerWindow, AColumnRenamedInTheGridRunsAndBecomesTheBaseline) {
    open(0, "ITEMS", "");
    const int row = gridRowOf("FLT");
    ASSERT_TRUE(grid()->setData(grid()->index(row, ColumnGridModel::Name), "FLT_X"));
    showPage("tab_sql");
    EXPECT_EQ(script(), "ALTER TABLE ITEMS ALTER COLUMN FLT TO FLT_X ;");
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    EXPECT_EQ(child<QPlainTextEdit>("edt_msg")->toPlainText(), QString::fromUtf8("执行成功!"));
    EXPECT_FALSE(window->design().HasChanges());
    EXPECT_EQ(db.scalar("select count(*) from rdb$relation_fields where rdb$relation_name = "
                        "'ITEMS' and rdb$field_name = 'FLT_X'"),
              "1");
    showPage("tab_table");
    showPage("tab_sql");
    EXPECT_EQ(script(), "");
}

TEST_F(TableDesignerWindow, AFailedRunKeepsTheScriptAndTheEdits) {
    db.run("insert into items (id, c_fixed) values (1, 'a')");
    open(0, "ITEMS", "");
    QAbstractItemModel* model = grid();
    ASSERT_TRUE(model->setData(model->index(gridRowOf("INT_N"), ColumnGridModel::Null),
                               Qt::Unchecked, Qt::CheckStateRole));
    showPage("tab_sql");
    const QString generated = script();
    EXPECT_EQ(generated, "ALTER TABLE ITEMS ALTER COLUMN INT_N SET NOT NULL ;");
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    EXPECT_TRUE(child<QPlainTextEdit>("edt_msg")->toPlainText().contains("NULLs present"));
    EXPECT_TRUE(window->design().HasChanges());
    showPage("tab_table");
    showPage("tab_sql");
    EXPECT_EQ(script(), generated);
}

TEST_F(TableDesignerWindow, KeyFlagsByDoubleClickMoveThePrimaryKey) {
    open(0, "ITEMS", "");
    auto* view = child<QTableView>("dgrid_table");
    const QModelIndex key = grid()->index(gridRowOf("C_FIXED"), ColumnGridModel::Key);
    view->scrollTo(key);
    const QPoint at = view->visualRect(key).center();
    // A double click follows a press on the same cell, as a real one does.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(key.data(Qt::DecorationRole).isNull());
    EXPECT_EQ(window->design().key_columns.size(), 1u);  // synced when the page is left
    showPage("tab_index");
    EXPECT_EQ(window->design().key_columns, (std::vector<std::string>{"ID", "C_FIXED"}));
    showPage("tab_sql");
    EXPECT_TRUE(script().contains("PRIMARY KEY  (ID,C_FIXED) ;")) << script().toStdString();
}

TEST_F(TableDesignerWindow, IndexesAreAddedRenamedAndDeletedFromThePopup) {
    open(0, "ITEMS", "");
    showPage("tab_index");
    window->findChild<QAction*>("p_obj_add")->trigger();
    EXPECT_TRUE(listed("list_index").contains("PK_ITEMS"));
    EXPECT_EQ(child<QLineEdit>("edt_index_name")->text(), "PK_ITEMS");
    auto* name = child<QLineEdit>("edt_index_name");
    name->setText("IX_ITEMS_VTEXT");
    emit name->editingFinished();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("索引名称不能重复!"));
    EXPECT_EQ(name->text(), "PK_ITEMS");
    name->setText("IX_NEW");
    emit name->editingFinished();
    EXPECT_TRUE(listed("list_index").contains("IX_NEW"));

    auto* list = child<QListWidget>("list_index");
    list->setCurrentItem(list->findItems("IX_ITEMS_VTEXT", Qt::MatchExactly).front());
    dialogs.buttonAnswers.push_back(DialogButton::Yes);
    window->findChild<QAction*>("p_obj_delete")->trigger();
    EXPECT_EQ(dialogs.messages.back().text, QString::fromUtf8("是否删除所选索引?"));
    EXPECT_FALSE(listed("list_index").contains("IX_ITEMS_VTEXT"));
    showPage("tab_sql");
    EXPECT_TRUE(script().startsWith("DROP  INDEX IX_ITEMS_VTEXT ;")) << script().toStdString();
}

TEST_F(TableDesignerWindow, ScriptModeShowsTheWholeTableReadOnly) {
    open(0, "ITEMS", "", true);
    EXPECT_EQ(child<QTabWidget>("PageControl1")->currentWidget(), child<QWidget>("tab_sql"));
    EXPECT_EQ(script().toStdString(), WholeScript(db.connection(), "ITEMS"));
    EXPECT_FALSE(child<QWidget>("pnl_bottom")->isVisible());
}

TEST_F(TableDesignerWindow, ANewTableAsksForItsName) {
    open(0, "", "");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("表:新建"));
    window->findChild<QToolButton*>("nav_insert")->click();
    QAbstractItemModel* model = grid();
    ASSERT_EQ(model->rowCount(), 1);
    model->setData(model->index(0, ColumnGridModel::Name), "ID");
    model->setData(model->index(0, ColumnGridModel::Type), "INTEGER");
    dialogs.textAnswers.push_back(QString("T_NEW"));
    showPage("tab_sql");
    EXPECT_EQ(script(), "CREATE TABLE T_NEW (\nID INTEGER) ;");
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("表:T_NEW"));
    EXPECT_EQ(db.scalar("select count(*) from rdb$relations where rdb$relation_name = 'T_NEW'"),
              "1");
}

// On a dialect-3 database the designer writes names that need quotes and DATE columns, which
// the workbench's own dialect-2 connection would refuse.
TEST_F(TableDesignerWindow, ANewTableTakesADateColumnAndANameThatNeedsQuotes) {
    open(0, "", "");
    window->findChild<QToolButton*>("nav_insert")->click();
    window->findChild<QToolButton*>("nav_insert")->click();
    QAbstractItemModel* model = grid();
    ASSERT_EQ(model->rowCount(), 2);
    model->setData(model->index(0, ColumnGridModel::Name), "ID");
    model->setData(model->index(0, ColumnGridModel::Type), "INTEGER");
    model->setData(model->index(1, ColumnGridModel::Name), QString::fromUtf8("日 期"));
    model->setData(model->index(1, ColumnGridModel::Type), "DATE");
    dialogs.textAnswers.push_back(QString::fromUtf8("a b 中文"));
    showPage("tab_sql");
    EXPECT_EQ(script(),
              QString::fromUtf8("CREATE TABLE \"a b 中文\" (\nID INTEGER,\n\"日 期\" DATE) ;"));
    QTest::mouseClick(child<QPushButton>("btn_exec"), Qt::LeftButton);
    EXPECT_EQ(child<QPlainTextEdit>("edt_msg")->toPlainText(), QString::fromUtf8("执行成功!"));
    EXPECT_EQ(db.scalar("select f.rdb$field_type from rdb$relation_fields r join rdb$fields f "
                        "on f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = "
                        "'a b 中文' and r.rdb$field_name = '日 期'"),
              "12");  // DATE
}

// Every page of a table with keys, indexes, foreign keys, checks and triggers shows its rows
// and panels filled. With VELMORA_SCREENSHOT_DIR set each page and the generated script are
// saved for a look.
TEST_F(TableDesignerWindow, PagesOfAFullTableAreFilled) {
    open(0, "ITEMS", "");
    window->resize(1000, 560);
    const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
    auto shoot = [&](const char* page, const char* file) {
        showPage(page);
        QApplication::processEvents();
        if (!folder.isEmpty())
            EXPECT_TRUE(window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(file)));
    };
    shoot("tab_table", "f_table_columns.png");
    shoot("tab_index", "f_table_indexes.png");
    EXPECT_TRUE(child<QWidget>("pnl_index")->isEnabled());
    shoot("tab_foreign", "f_table_foreign_keys.png");
    EXPECT_EQ(child<QComboBox>("cmb_key")->currentText(), "PARENT");
    EXPECT_EQ(child<QComboBox>("cmb_ref_delete")->currentText(), QString::fromUtf8("级联"));
    auto* pairs = child<QTableWidget>("cxGrid3");
    EXPECT_EQ(qobject_cast<QComboBox*>(pairs->cellWidget(0, 0))->currentText(), "ID");
    EXPECT_EQ(qobject_cast<QComboBox*>(pairs->cellWidget(0, 1))->currentText(), "PARENT_ID");
    shoot("tab_chk", "f_table_checks.png");
    shoot("tab_trigger", "f_table_triggers.png");
    EXPECT_EQ(child<QComboBox>("cmb_event")->currentText(), "after update or delete");
    EXPECT_TRUE(window->design().HasChanges() == false);
    window.reset();
    open(0, "ITEMS", "", true);
    window->resize(1000, 560);
    shoot("tab_sql", "f_table_script.png");
}

}  // namespace
