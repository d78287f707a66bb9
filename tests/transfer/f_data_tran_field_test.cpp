// The field-mapping dialog over the wizard's column list.
#include "transfer/f_data_tran_field.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using transfer::Choice;
using transfer::ColumnEntry;

std::vector<ColumnEntry> tableColumns(int count) {
    std::vector<ColumnEntry> columns;
    for (int i = 0; i < count; ++i) columns.push_back({Choice::Unset, "t", "c" + std::to_string(i), "", ""});
    return columns;
}

TEST(FieldMapDialog, ProposesOnShowAndStoresOnOk) {
    std::vector<ColumnEntry> columns = tableColumns(3);
    columns[2].field_name = "KEPT";
    TF_data_tran_field dialog(nullptr, columns, {0, 1, 2}, {"C0", "OTHER"});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("字段对照"));
    EXPECT_EQ(dialog.shownTargets(), (std::vector<std::string>{"C0", "", "KEPT"}));
    EXPECT_EQ(columns[0].sel, Choice::Yes);
    EXPECT_EQ(columns[1].sel, Choice::No);

    QAbstractItemModel* to = dialog.findChild<QTableView*>("tableview_to")->model();
    ASSERT_TRUE(to->setData(to->index(1, 0), QStringLiteral("OTHER")));
    QAbstractItemModel* from = dialog.findChild<QTableView*>("tableview_from")->model();
    ASSERT_TRUE(from->setData(from->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(columns[1].sel, Choice::Yes);
    EXPECT_EQ(columns[1].field_name, "");  // targets wait for "确定"

    dialog.findChild<QPushButton*>("btn_ok")->click();
    EXPECT_EQ(columns[0].field_name, "C0");
    EXPECT_EQ(columns[1].field_name, "OTHER");
    EXPECT_EQ(columns[2].field_name, "KEPT");
}

TEST(FieldMapDialog, ClosingWithoutOkDropsTheTargetChoices) {
    std::vector<ColumnEntry> columns = tableColumns(1);
    {
        TF_data_tran_field dialog(nullptr, columns, {0}, {"C0"});
        dialog.show();
        dialog.reject();
    }
    EXPECT_EQ(columns[0].field_name, "");
    EXPECT_EQ(columns[0].sel, Choice::Yes);
}

TEST(FieldMapDialog, TheGridsScrollTogether) {
    std::vector<ColumnEntry> columns = tableColumns(200);
    std::vector<int> rows;
    for (int i = 0; i < 200; ++i) rows.push_back(i);
    TF_data_tran_field dialog(nullptr, columns, rows, {});
    dialog.show();
    auto* from = dialog.findChild<QTableView*>("tableview_from");
    auto* to = dialog.findChild<QTableView*>("tableview_to");
    from->verticalScrollBar()->setValue(40);
    EXPECT_EQ(to->verticalScrollBar()->value(), 40);
    to->verticalScrollBar()->setValue(7);
    EXPECT_EQ(from->verticalScrollBar()->value(), 7);
}

// Typing searches the source names, also while a "选择" box is the current cell.
TEST(FieldMapDialog, TypingFindsAColumnByNameFromTheCheckBoxes) {
    std::vector<ColumnEntry> columns = tableColumns(3);
    columns[2].from_name = "CITY";
    TF_data_tran_field dialog(nullptr, columns, {0, 1, 2}, {});
    dialog.show();
    auto* grid = dialog.findChild<QTableView*>("tableview_from");
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClicks(grid, "ci");
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

}  // namespace
