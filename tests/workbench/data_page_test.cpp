// The data page on a real database: its popup items and their states, editing in the grid,
// save and cancel with their questions, and the export of the page and of result grids.
#include "workbench/data_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>

#include "platform/fb/query.h"
#include "platform/office/workbook.h"
#include "support/temp_database.h"
#include "workbench/dataset_model.h"
#include "workbench/qt_text.h"
#include "workbench/recording_dialogs.h"

using testing_support::TempDatabase;

namespace {

constexpr const char* kSchema =
    "create table item (id integer not null primary key, name varchar(20), qty integer "
    "check (qty >= 0), twice computed by (qty * 2));"
    "create table pair (a integer not null, b varchar(5) not null, "
    "constraint pk_pair primary key (a, b));"
    "insert into item (id, name, qty) values (1, '苹果', 1);"
    "insert into item (id, name, qty) values (2, '香蕉', 2);"
    "insert into item (id, name, qty) values (3, '橙子', 3)";

constexpr const char* kSelect = "SELECT FIRST 200 i.*, i.id * 10 as ten FROM item i order by id";

class DataPageTest : public ::testing::Test {
protected:
    TempDatabase db{kSchema};
    RecordingDialogs dialogs;
    std::unique_ptr<DataPage> page = std::make_unique<DataPage>(nullptr);
    DataEditMenu* menu = nullptr;
    QAbstractItemModel* model = nullptr;

    void SetUp() override {
        page->resize(720, 260);
        page->setConnection(&db.connection());
        menu = page->p_data_edit;
        model = page->dgrid_table->model();
        ASSERT_TRUE(page->SetEditTable("ITEM"));
        ASSERT_TRUE(page->OpenEditableData(kSelect));
    }
    // The items as the popup shows them now: "text" when enabled, "(text)" when disabled.
    static std::string shown(DataEditMenu* m) {
        emit m->aboutToShow();
        std::string out;
        for (QAction* a : m->actions()) {
            if (!a->isVisible()) continue;
            const std::string text = a->isSeparator() ? "-" : fromQString(a->text());
            out += (out.empty() ? "" : " ") + (a->isEnabled() ? text : "(" + text + ")");
        }
        return out;
    }
    // An item chosen as the user does: the popup shows first, so its states are current.
    static void choose(DataEditMenu* m, QAction* item) {
        emit m->aboutToShow();
        ASSERT_TRUE(item->isEnabled()) << fromQString(item->text());
        item->trigger();
    }
    void choose(QAction* item) { choose(menu, item); }
    int column(const char* name) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == name) return c;
        return -1;
    }
    // As the user does: the cell is made current (which closes an open editor and leaves the
    // row before), then its text is committed.
    bool setCell(int row, const char* name, const QString& text) {
        const QModelIndex index = model->index(row, column(name));
        page->dgrid_table->setCurrentIndex(index);
        return model->setData(index, text, Qt::EditRole);
    }
    std::string stored(const std::string& select) {
        std::string out;
        for (const fb::Row& r : fb::Query(&db.connection(), select).open().rows) {
            for (const fb::Value& v : r) out += (v.isNull() ? "-" : v.toText()) + "|";
            out += "\n";
        }
        return out;
    }
};

TEST_F(DataPageTest, ThePopupHoldsItsItemsInOrder) {
    struct Item {
        QAction* action;
        const char* name;
        const char* text;
    };
    const Item items[] = {
        {menu->P_append, "P_append", "新增"}, {menu->p_insert, "p_insert", "插入"},
        {menu->p_edit, "p_edit", "修改"},     {menu->p_delete, "p_delete", "删除"},
        {menu->p_split1, "p_split1", ""},     {menu->p_save, "p_save", "保存"},
        {menu->p_cancel, "p_cancel", "取消"}, {menu->p_split2, "p_split2", ""},
        {menu->p_output, "p_output", "导出"},
    };
    ASSERT_EQ(menu->actions().size(), static_cast<int>(std::size(items)));
    for (std::size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(items[i].name);
        EXPECT_EQ(menu->actions()[static_cast<int>(i)], items[i].action);
        EXPECT_EQ(items[i].action->objectName(), items[i].name);
        EXPECT_EQ(items[i].action->text(), QString::fromUtf8(items[i].text));
    }
    EXPECT_EQ(menu->objectName(), "p_data_edit");
    EXPECT_EQ(page->objectName(), "tab_table");
    EXPECT_EQ(page->caption(), QStringLiteral("数据(ITEM)"));
}

// One change at a time: while changes wait, only saving, cancelling and exporting are offered.
TEST_F(DataPageTest, ItemsFollowThePendingChanges) {
    EXPECT_EQ(shown(menu), "新增 插入 修改 删除 - (保存) (取消) - 导出");
    choose(menu->p_edit);
    // "修改" alone, and an editor that changed nothing, leave nothing to save.
    ASSERT_TRUE(setCell(0, "ID", "1"));
    EXPECT_EQ(shown(menu), "新增 插入 修改 删除 - (保存) (取消) - 导出");
    ASSERT_TRUE(setCell(0, "NAME", QStringLiteral("梨")));
    EXPECT_EQ(shown(menu), "(新增) (插入) (修改) (删除) - 保存 取消 - 导出");
    dialogs.buttonAnswers = {DialogButton::No};
    choose(menu->p_save);
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("是否需要保存所做更改?"));
    EXPECT_EQ(dialogs.messages.back().type, DialogType::Information);
    EXPECT_EQ(shown(menu), "(新增) (插入) (修改) (删除) - 保存 取消 - 导出");
    EXPECT_EQ(stored("select name from item where id = 1"), "苹果|\n");
    dialogs.buttonAnswers = {DialogButton::Yes};
    choose(menu->p_save);
    EXPECT_EQ(stored("select name from item where id = 1"), "梨|\n");
    EXPECT_EQ(shown(menu), "新增 插入 修改 删除 - (保存) (取消) - 导出");
}

TEST_F(DataPageTest, OnlyColumnsOfTheTableAreEditable) {
    EXPECT_FALSE(model->flags(model->index(0, column("NAME"))) & Qt::ItemIsEditable);  // read-only
    choose(menu->p_edit);
    struct Case {
        const char* column;
        bool editable;
    };
    const Case cases[] = {
        {"ID", true}, {"NAME", true}, {"QTY", true}, {"TWICE", false}, {"TEN", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.column);
        const QModelIndex index = model->index(1, column(k.column));
        EXPECT_EQ(bool(model->flags(index) & Qt::ItemIsEditable), k.editable);
        EXPECT_EQ(model->data(index, Qt::BackgroundRole).isValid(), !k.editable);
        EXPECT_EQ(model->setData(index, "7", Qt::EditRole), k.editable);
    }
}

TEST_F(DataPageTest, AppendedAndDeletedRowsAreSavedAndAFailureKeepsThem) {
    choose(menu->P_append);
    ASSERT_EQ(model->rowCount(), 4);
    ASSERT_TRUE(setCell(3, "ID", "4"));
    ASSERT_TRUE(setCell(3, "NAME", QStringLiteral("葡萄")));
    ASSERT_TRUE(setCell(3, "QTY", "-1"));  // the check constraint refuses it
    choose(menu->p_save);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].type, DialogType::Error);
    EXPECT_NE(dialogs.messages[1].text.indexOf("INTEG_"), -1)
        << fromQString(dialogs.messages[1].text);
    EXPECT_EQ(stored("select count(*) from item"), "3|\n");
    EXPECT_EQ(shown(menu), "(新增) (插入) (修改) (删除) - 保存 取消 - 导出");
    ASSERT_TRUE(setCell(3, "QTY", "4"));
    page->dgrid_table->selectRow(0);
    choose(menu->p_save);
    EXPECT_EQ(stored("select id, name, qty from item order by id"),
              "1|苹果|1|\n2|香蕉|2|\n3|橙子|3|\n4|葡萄|4|\n");

    page->dgrid_table->clearSelection();
    page->dgrid_table->selectionModel()->select(
        model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page->dgrid_table->selectionModel()->select(
        model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    choose(menu->p_delete);
    EXPECT_EQ(model->rowCount(), 2);
    choose(menu->p_save);
    EXPECT_EQ(stored("select id from item order by id"), "2|\n4|\n");
}

TEST_F(DataPageTest, CancelAnsweredYesUndoesEverything) {
    choose(menu->p_edit);
    ASSERT_TRUE(setCell(2, "NAME", "x"));
    dialogs.buttonAnswers = {DialogButton::No, DialogButton::Yes};
    choose(menu->p_cancel);
    EXPECT_EQ(model->data(model->index(2, column("NAME"))).toString(), "x");
    choose(menu->p_cancel);
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("是否需要撤销所做更改?"));
    EXPECT_EQ(model->data(model->index(2, column("NAME"))).toString(), QStringLiteral("橙子"));
    EXPECT_EQ(shown(menu), "新增 插入 修改 删除 - (保存) (取消) - 导出");
}

// A long text keeps its column within a third of the page, so the other columns stay in view;
// a text of several lines shows its first, and its editor gets the whole text. The page is
// saved when VELMORA_SCREENSHOT_DIR is set.
TEST_F(DataPageTest, LongAndMultiLineTextsFitTheirColumns) {
    ASSERT_TRUE(page->OpenEditableData(
        "SELECT i.*, cast(lpad('', 8000, 'x') as varchar(8000)) as wide, "
        "'one' || ascii_char(10) || 'two' as lines FROM item i order by id"));
    const QHeaderView* header = page->dgrid_table->horizontalHeader();
    EXPECT_LE(header->sectionSize(column("WIDE")), page->width() / 3);
    EXPECT_GE(header->sectionSize(column("WIDE")), page->width() / 4);
    EXPECT_LT(header->sectionSize(column("ID")), page->width() / 6);
    const QModelIndex lines = model->index(0, column("LINES"));
    EXPECT_EQ(lines.data().toString(), "one");
    EXPECT_EQ(lines.data(Qt::EditRole).toString(), "one\ntwo");
    const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    page->show();
    EXPECT_TRUE(page->grab().save(
        QDir(QString::fromLocal8Bit(folder)).filePath("data_page_long_text.png")));
}

TEST_F(DataPageTest, AnotherTableIsAskedForAndRenamesThePage) {
    dialogs.textAnswers = {QStringLiteral("PAIR")};
    ASSERT_TRUE(page->OpenEditableData("select * from pair"));
    EXPECT_EQ(page->caption(), QStringLiteral("数据(PAIR)"));
    EXPECT_EQ(model->columnCount(), 2);
}

// --- export ---

// Answers the save dialog with a file once it shows, and notes its filters.
class SaveDialogAnswer {
public:
    SaveDialogAnswer(QWidget* window, QString file) {
        QTimer::singleShot(0, [this, window, file] {
            auto* dialog = window->findChild<QFileDialog*>("dlg_save");
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    QStringList filters;
};

TEST_F(DataPageTest, ExportAddsXlsAndAsksBeforeOverwriting) {
    const QString base = toQString(testing_support::runDirectory()) + "/page_export";
    {
        SaveDialogAnswer answer(page.get(), base);
        choose(menu->p_output);
        EXPECT_EQ(answer.filters,
                  (QStringList{QStringLiteral("文本 (*.xls *.xlsx)"), QStringLiteral("全部 (*)")}));
    }
    const QFileInfo written(base + ".xls");
    ASSERT_TRUE(written.exists());
    EXPECT_TRUE(dialogs.messages.empty());
    // The dialog's own filters are back.
    auto* dialog = page->findChild<QFileDialog*>("dlg_save");
    EXPECT_NE(dialog->nameFilters(),
              (QStringList{QStringLiteral("文本 (*.xls *.xlsx)"), QStringLiteral("全部 (*)")}));

    std::ofstream(fromQString(base + ".xls"), std::ios::trunc) << "keep";
    dialogs.buttonAnswers = {DialogButton::No};
    {
        SaveDialogAnswer answer(page.get(), base + ".xls");
        choose(menu->p_output);
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("文件已存在,是否覆盖?"));
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Warning);
    EXPECT_EQ(QFileInfo(base + ".xls").size(), 4);
    {
        SaveDialogAnswer answer(page.get(), base + ".xls");
        choose(menu->p_output);  // answered Yes
    }
    EXPECT_GT(QFileInfo(base + ".xls").size(), 4);
}

TEST_F(DataPageTest, AResultGridOffersOnlyTheExport) {
    QTableView grid;
    auto* rows = new DataSetModel(&grid);
    auto copy = std::make_unique<dataset::DataSet>();
    CopyDataSetRows(page->data().rows(), *copy);
    rows->setOwnedDataSet(std::move(copy));
    grid.setModel(rows);
    AttachDataPopup(&grid);
    auto* popup = grid.findChild<DataEditMenu*>("p_data_edit");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(shown(popup), "导出");
    const QString file = toQString(testing_support::runDirectory()) + "/result.xlsx";
    SaveDialogAnswer answer(&grid, file);
    choose(popup, popup->p_output);
    EXPECT_TRUE(QFileInfo::exists(file));
}

// --- columns and appending ---

// The header's popup lists the columns in the order shown, "✓" before each shown one and
// "(...)" around one that cannot be unchecked.
std::string columnItems(QMenu* columns) {
    emit columns->aboutToShow();
    std::string out;
    for (QAction* a : columns->actions()) {
        std::string item = (a->isChecked() ? "✓" : "") + fromQString(a->text());
        out += (out.empty() ? "" : " ") + (a->isEnabled() ? item : "(" + item + ")");
    }
    return out;
}

// The page with the menu beside it, when VELMORA_SCREENSHOT_DIR is set.
void saveBesideMenu(QWidget* page, QMenu* menu, const char* file) {
    const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    emit menu->aboutToShow();
    menu->adjustSize();
    const QPixmap grid = page->grab();
    const QPixmap popup = menu->grab();
    QPixmap shot(grid.width() + popup.width() + 16, std::max(grid.height(), popup.height()));
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, grid);
    painter.drawPixmap(grid.width() + 16, 40, popup);
    painter.end();
    EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(folder)).filePath(file)));
}

void toggleColumn(QMenu* columns, const char* caption) {
    emit columns->aboutToShow();
    for (QAction* a : columns->actions())
        if (a->text() == caption) return a->trigger();
    ADD_FAILURE() << "no column " << caption;
}

// Hidden columns stay hidden while the rows are read anew or a row comes and goes, one column
// always stays shown, and an export writes the columns shown.
TEST_F(DataPageTest, TheHeaderHidesAndShowsColumns) {
    page->show();
    QTableView* grid = page->dgrid_table;
    auto* columns = grid->horizontalHeader()->findChild<QMenu*>("p_columns");
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(grid->horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(columnItems(columns), "✓ID ✓NAME ✓QTY ✓TWICE ✓TEN");
    toggleColumn(columns, "NAME");
    EXPECT_TRUE(grid->isColumnHidden(column("NAME")));
    saveBesideMenu(page.get(), columns, "data_page_columns.png");
    ASSERT_TRUE(page->OpenEditableData(kSelect));
    EXPECT_TRUE(grid->isColumnHidden(column("NAME")));
    choose(menu->P_append);
    EXPECT_TRUE(grid->isColumnHidden(column("NAME")));
    dialogs.buttonAnswers = {DialogButton::Yes};
    choose(menu->p_cancel);
    EXPECT_TRUE(grid->isColumnHidden(column("NAME")));

    for (const char* caption : {"ID", "QTY", "TWICE"}) toggleColumn(columns, caption);
    EXPECT_EQ(columnItems(columns), "ID NAME QTY TWICE (✓TEN)");
    toggleColumn(columns, "TEN");
    EXPECT_FALSE(grid->isColumnHidden(column("TEN")));
    toggleColumn(columns, "NAME");
    EXPECT_EQ(columnItems(columns), "ID ✓NAME QTY TWICE ✓TEN");

    const QString file = toQString(testing_support::runDirectory()) + "/shown_columns.xlsx";
    {
        SaveDialogAnswer answer(page.get(), file);
        choose(menu->p_output);
    }
    const office::Workbook book = office::Workbook::open(fromQString(file));
    EXPECT_EQ(book.activeSheet().headerNames(1), (std::vector<std::string>{"NAME", "TEN"}));
    EXPECT_EQ(book.activeSheet().columnCount(), 2);
}

// Down on the last row makes a new row, as "新增" does, while the rows take edits; typed text
// goes into the row it was typed in first, and an empty new row makes no other.
TEST_F(DataPageTest, DownOnTheLastRowAppendsWhileTheRowsTakeEdits) {
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    QTableView* grid = page->dgrid_table;
    grid->setCurrentIndex(model->index(2, column("NAME")));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(model->rowCount(), 3);  // read-only

    choose(menu->p_edit);  // an editor opens on the current row
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(grid->currentIndex(), model->index(3, column("ID")));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(model->rowCount(), 4);  // the new row is still empty

    QTest::keyClick(grid, Qt::Key_4);
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->data(model->index(3, column("ID"))).toString(), "4");
    QTest::keyClick(grid, Qt::Key_5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    dialogs.buttonAnswers = {DialogButton::Yes};
    choose(menu->p_save);
    EXPECT_EQ(stored("select id, name, qty from item where id > 3 order by id"),
              "4|-|-|\n5|-|-|\n");
    grid->setCurrentIndex(model->index(4, column("NAME")));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(model->rowCount(), 5);  // read-only again after the save
}

// The page in edit state with its popup, saved when VELMORA_SCREENSHOT_DIR is set.
TEST_F(DataPageTest, EditStateFitsThePage) {
    page->show();
    choose(menu->p_edit);
    ASSERT_TRUE(setCell(1, "NAME", QStringLiteral("香蕉(修改)")));
    ASSERT_TRUE(setCell(2, "QTY", "30"));  // the rows stay writable until saved or cancelled
    page->dgrid_table->resizeColumnsToContents();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString header = model->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(page->dgrid_table->columnWidth(c),
                  page->dgrid_table->fontMetrics().horizontalAdvance(header));
    }
    saveBesideMenu(page.get(), menu, "data_page.png");
}

}  // namespace
