// Exporting a grid: each column with its own values, and, once at the end, how many texts were
// cut to what a cell holds.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QTableView>
#include <QTimer>
#include <memory>

#include "platform/dataset/data_set.h"
#include "platform/fb/query.h"
#include "platform/office/workbook.h"
#include "support/field_def_builder.h"
#include "support/temp_database.h"
#include "workbench/data_page.h"
#include "workbench/dataset_model.h"
#include "workbench/qt_text.h"
#include "workbench/recording_dialogs.h"

namespace {

// Builds an in-memory data set with two string columns, TEXT and MORE, both holding the same text
// in each row, so every over-long text yields two cut cells. Each row is append, one setValue per
// column index, then post.
std::unique_ptr<dataset::DataSet> textRows(const std::vector<std::string>& texts) {
    auto rows = std::make_unique<dataset::DataSet>();
    rows->createDataSet({testing_support::field("TEXT", fb::DataType::String),
                         testing_support::field("MORE", fb::DataType::String)});
    for (const std::string& t : texts) {
        rows->append();
        rows->setValue(0, fb::Value::text(t));
        rows->setValue(1, fb::Value::text(t));
        rows->post();
    }
    return rows;
}

// The grid's save dialog answered with the file once it shows.
void answerSaveDialog(QWidget* window, const QString& file) {
    // A zero-delay singleShot runs only once an event loop spins, which happens while ExportGrid's
    // save dialog runs its own loop. It must therefore be queued before ExportGrid is called.
    // ASSERT_NE inside the lambda returns only from the lambda.
    QTimer::singleShot(0, [window, file] {
        auto* dialog = window->findChild<QFileDialog*>("dlg_save");
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST(GridExportTest, CutTextsAreCountedOnceAtTheEnd) {
    std::string chinese;
    // 33000 copies of one CJK character: 33000 characters but 99000 UTF-8 bytes, so the cut is
    // judged against a character limit, not a byte count.
    for (int i = 0; i < 33000; ++i) chinese += "长";
    const std::string folder = testing_support::runDirectory();
    struct Case {
        const char* file;
        std::vector<std::string> texts;
        DialogType type;
        QString message;  // "" when none shows
    };
    // Two too-long texts times two columns give four cut cells, reported in one message after the
    // export rather than once per cell.
    const QString fourCut = QStringLiteral("有4个单元格的文本超过32767个字符,导出时已截断");
    const std::vector<std::string> twoTooLong{std::string(40000, 'y'), "short", chinese};
    // The whole.xlsx case holds a text of exactly 32767 characters, which is not cut, so no
    // message shows at all.
    const Case cases[] = {
        {"/cut.xls", twoTooLong, DialogType::Information, fourCut},
        {"/cut.xlsx", twoTooLong, DialogType::Information, fourCut},
        {"/whole.xlsx", {std::string(32767, 'y'), "short"}, DialogType::Information, ""},
        // A failed export says only that.
        {"/no/such/folder/cut.xls", twoTooLong, DialogType::Error,
         QStringLiteral("文件写入失败:") + toQString(folder) + "/no/such/folder/cut.xls"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        RecordingDialogs dialogs;
        QTableView grid;
        // The model is parented to the grid and is deleted with it. setOwnedDataSet takes
        // ownership of the rows.
        auto* model = new DataSetModel(&grid);
        model->setOwnedDataSet(textRows(k.texts));
        grid.setModel(model);
        const QString path = toQString(folder + k.file);
        answerSaveDialog(&grid, path);
        ExportGrid(&grid);
        // The file exists after the export exactly when no error is expected.
        EXPECT_EQ(QFileInfo::exists(path), k.type != DialogType::Error);
        if (k.message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            continue;
        }
        // Exactly one message is allowed: the cut count is reported once, never per cell or per
        // column.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, k.message);
        EXPECT_EQ(dialogs.messages[0].type, k.type);
    }
}

// A result names its columns alike: each is exported under its own field's name with its own
// values, as the grid shows them, never the first column twice.
TEST(GridExportTest, ColumnsOfOneNameKeepTheirOwnValues) {
    // Each table has one row, so the cross join yields one row.
    testing_support::TempDatabase db(
        "create table a (id integer, n integer); create table b (id integer, n_1 integer);"
        "insert into a values (1, 10); insert into b values (2, 21)");
    // The six columns repeat ID, and N three times, while b already has a real N_1. The expected
    // header shows suffixes skip the taken name: ID, ID_1, then N, N_2, N_1, N_3. Their values
    // trace to 1, 2, 10, 10+1, 21, 10+2.
    fb::Query query(&db.connection(),
                    "select a.id, b.id, a.n, a.n + 1 as n, b.n_1, a.n + 2 as n "
                    "from a, b");
    auto rows = std::make_unique<dataset::DataSet>();
    rows->open(query.open());
    QTableView grid;
    auto* model = new DataSetModel(&grid);
    model->setOwnedDataSet(std::move(rows));
    grid.setModel(model);
    // The same grid is exported once per format, and each export gets its own queued dialog
    // answer.
    for (const char* file : {"/same_names.xlsx", "/same_names.xls"}) {
        SCOPED_TRACE(file);
        RecordingDialogs dialogs;
        const std::string path = testing_support::runDirectory() + file;
        answerSaveDialog(&grid, toQString(path));
        ExportGrid(&grid);
        // Reads the written file back from its active sheet: row 1 holds the header, row 2 the
        // values, and columns are counted from 1.
        const office::Workbook book = office::Workbook::open(path);
        const office::Sheet& sheet = book.activeSheet();
        std::vector<std::string> header, values;
        for (int c = 1; c <= 6; ++c) {
            header.push_back(sheet.displayText(1, c));
            values.push_back(sheet.displayText(2, c));
        }
        EXPECT_EQ(header, (std::vector<std::string>{"ID", "ID_1", "N", "N_2", "N_1", "N_3"}));
        EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "10", "11", "21", "12"}));
    }
}

}  // namespace
