// The table model over an in-memory dataset, and the object grid's record position.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "workbench/dataset_model.h"
#include "workbench/object_grid.h"

namespace {

fb::FieldDef textField(const std::string& name) {
    fb::FieldDef def;
    def.name = name;
    def.type = fb::DataType::String;
    def.size = 40;
    return def;
}

struct ObjectRow {
    std::string name, owner, active;
};

// Fields as a catalog query names them, plus one that no grid column asks for.
void fill(dataset::DataSet& data, const std::vector<ObjectRow>& rows) {
    data.createDataSet({textField("OBJ_NAME"), textField("REMARK"), textField("OWN_NAME"),
                        textField("IS_ACTIVE")});
    for (const ObjectRow& row : rows) {
        data.append();
        data.setValue("OBJ_NAME", fb::Value::text(row.name));
        data.setValue("OWN_NAME", fb::Value::text(row.owner));
        if (!row.active.empty()) data.setValue("IS_ACTIVE", fb::Value::text(row.active));
        data.post();
    }
    data.first();
}

std::vector<GridColumn> objectColumns() {
    return {{"obj_name", QStringLiteral("对象名称"), 253, false},
            {"own_name", QStringLiteral("归属名称"), 169, false},
            {"is_active", QStringLiteral("有效"), 64, true}};
}

TEST(DataSetModel, ShowsTheWantedColumnsTheDatasetHasWithTheirCaptions) {
    dataset::DataSet data;
    fill(data, {{"T1", "", "Y"}, {"T2", "OWNER", "N"}, {"T3", "", ""}});
    DataSetModel model;
    model.setWantedColumns(objectColumns());
    model.setDataSet(&data);

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("对象名称"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("归属名称"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("有效"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "T2");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "OWNER");

    const struct {
        int row;
        Qt::CheckState state;
    } checks[] = {{0, Qt::Checked}, {1, Qt::Unchecked}, {2, Qt::Unchecked}};
    for (const auto& c : checks) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(model.data(model.index(c.row, 2), Qt::CheckStateRole).toInt(), c.state);
        EXPECT_FALSE(model.data(model.index(c.row, 2)).isValid());  // no text beside the box
    }
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST(DataSetModel, AQueryWithoutSomeColumnsShowsOnlyThoseItHas) {
    dataset::DataSet data;
    data.createDataSet({textField("OBJ_NAME"), textField("REMARK")});
    DataSetModel model;
    model.setWantedColumns(objectColumns());
    model.setDataSet(&data);
    ASSERT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("对象名称"));
}

TEST(DataSetModel, WithoutWantedColumnsEveryFieldShowsUnderItsName) {
    dataset::DataSet data;
    fill(data, {{"T1", "O", "Y"}});
    DataSetModel model;
    model.setDataSet(&data);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "REMARK");
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "Y");
}

TEST(DataSetModel, FollowsTheDatasetsNotifications) {
    dataset::DataSet data;
    fill(data, {{"A", "", "Y"}, {"B", "", "Y"}});
    DataSetModel model;
    model.setWantedColumns(objectColumns());
    model.setDataSet(&data);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&model, &DataSetModel::cursorMoved);

    data.append();
    data.setValue("OBJ_NAME", fb::Value::text("C"));
    data.post();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "C");

    data.setFilter("OBJ_NAME", fb::Value::text("B"));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "B");
    data.clearFilter();

    const int movesBefore = static_cast<int>(moves.count());
    data.last();
    EXPECT_GT(moves.count(), movesBefore);
    EXPECT_EQ(model.currentRow(), 2);
    model.setCurrentRow(0);
    EXPECT_EQ(data.recNo(), 1);

    data.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_GE(resets.count(), 3);
}

TEST(DataSetModel, ADatasetReplacedOrGoneIsNoLongerHeard) {
    DataSetModel model;
    {
        dataset::DataSet data;
        fill(data, {{"A", "", "Y"}});
        model.setDataSet(&data);
        EXPECT_EQ(data.listenerCount(), 1);
        model.setDataSet(nullptr);
        EXPECT_EQ(data.listenerCount(), 0);
    }
    EXPECT_EQ(model.rowCount(), 0);
}

// No owner has to let go of the dataset first: one freed while shown empties the grid.
TEST(DataSetModel, ADatasetFreedWhileShownLeavesTheModelEmpty) {
    DataSetModel model;
    model.setWantedColumns(objectColumns());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    {
        auto data = std::make_unique<dataset::DataSet>();
        fill(*data, {{"A", "", "Y"}, {"B", "", "N"}});
        model.setDataSet(data.get());
        ASSERT_EQ(model.rowCount(), 2);
    }
    EXPECT_EQ(model.dataSet(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(resets.count(), 2);
    dataset::DataSet next;
    fill(next, {{"C", "", "Y"}});
    model.setDataSet(&next);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(CopyDataSetRows, CopiesFieldsAndRowsAndLeavesTheSourceCursor) {
    dataset::DataSet source;
    fill(source, {{"A", "x", "Y"}, {"B", "y", "N"}});
    source.last();
    dataset::DataSet copy;
    CopyDataSetRows(source, copy);
    EXPECT_EQ(source.recNo(), 2);
    ASSERT_EQ(copy.recordCount(), 2);
    EXPECT_EQ(copy.fieldDefs(), source.fieldDefs());
    EXPECT_EQ(copy.changeCount(), 0);
    EXPECT_EQ(copy.valueAt(2, 0).text(), "B");
    EXPECT_EQ(copy.valueAt(2, 2).text(), "y");
}

TEST(ObjectGrid, RecordPositionFollowsTheCursor) {
    dataset::DataSet data;
    fill(data, {{"A", "", "Y"}, {"B", "", "Y"}, {"C", "", "N"}});
    ObjectGrid grid;
    QSignalSpy positions(&grid, &ObjectGrid::recordPositionChanged);
    grid.setDataSet(&data);
    EXPECT_EQ(RecordPositionText(&data), QStringLiteral("第 1 / 共 3"));
    data.setRecNo(3);
    EXPECT_EQ(RecordPositionText(&data), QStringLiteral("第 3 / 共 3"));
    EXPECT_EQ(grid.currentIndex().row(), 2);
    ASSERT_FALSE(positions.isEmpty());
    EXPECT_EQ(positions.back().at(0).value<dataset::DataSet*>(), &data);
    EXPECT_EQ(RecordPositionText(nullptr), QString());
    EXPECT_EQ(grid.columnWidth(0), 253);
    EXPECT_EQ(grid.columnWidth(1), 169);

    // A click in the grid moves the cursor; typing searches the first column.
    grid.setCurrentIndex(grid.model()->index(1, 2));
    EXPECT_EQ(data.recNo(), 2);
    grid.keyboardSearch("C");
    EXPECT_EQ(data.recNo(), 3);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::ExtendedSelection);
}

}  // namespace
