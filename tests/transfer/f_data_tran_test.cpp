// The wizard driven as a user would: settings, the steps, a run with its question, pausing and
// going on, and the checks of the first step.
#include "transfer/f_data_tran.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>

#include "foundation/database_rec.h"
#include "foundation/globals.h"
#include "platform/office/hand_made_package.h"
#include "platform/office/workbook.h"
#include "platform/rtl/ini_file.h"
#include "support/script_files.h"
#include "support/temp_database.h"
#include "transfer/wizard_command.h"
#include "transfer_fixture.h"
#include "workbench/code_editor.h"
#include "workbench/qt_text.h"
#include "workbench/recording_dialogs.h"

namespace {

using testing_support::TempDatabase;
using transfer_testing::Rows;
using Lines = std::vector<std::string>;

const char kDdl[] =
    "create table orders (id integer not null primary key, name varchar(20));"
    "create table item (id integer not null primary key, order_id integer references orders(id))";

std::string iniPath(const std::string& name, const std::string& content) {
    const std::filesystem::path path =
        std::filesystem::path(testing_support::runDirectory()) / ("wizard_" + name + ".ini");
    std::ofstream(path) << content;
    return path.string();
}

// A sheet for ORDERS (id, name) with three good rows and, in sheet row 5, an id that is no
// number.
std::string writeOrdersSheet(const std::string& name) {
    const std::string path = testing_support::runDirectory() + "/" + name;
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(ws, 0, 0, "id", nullptr);
    worksheet_write_string(ws, 0, 1, "name", nullptr);
    for (int r = 1; r <= 3; ++r) {
        worksheet_write_number(ws, static_cast<lxw_row_t>(r), 0, r, nullptr);
        worksheet_write_string(ws, static_cast<lxw_row_t>(r), 1, "行", nullptr);
    }
    worksheet_write_string(ws, 4, 0, "4x", nullptr);
    worksheet_write_string(ws, 4, 1, "行", nullptr);
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

// Answers the wizard's save dialog once it shows: with the file, or cancelled when it is "".
void answerSaveDialog(TF_data_tran& w, const QString& file) {
    QTimer::singleShot(0, &w, [&w, file] {
        auto* dialog = w.findChild<QFileDialog*>("dlg_save");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        if (!file.isEmpty()) dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, file.isEmpty() ? "reject" : "accept");
    });
}

class WizardTest : public ::testing::Test {
protected:
    WizardTest() : source(kDdl), target(kDdl) {
        static int counter = 0;
        rec = &GetDatabaseRec("transfer_target_" + std::to_string(++counter), 0);
        rec->connection.setParam("Database", target.database());
        rec->connection.setParam("User_Name", target.user());
        rec->connection.setParam("Password", target.password());
        rec->connection.connect();
        OpenSysIni(iniPath(std::to_string(counter), "[SYS]\nSYS_ID=1\n"));
    }
    ~WizardTest() override { rec->connection.disconnect(); }

    template <typename T>
    T* child(TF_data_tran& w, const char* name) {
        T* found = w.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void fillFirebirdSource(TF_data_tran& w) {
        child<QLineEdit>(w, "edt_database")->setText(toQString(source.database()));
        child<QLineEdit>(w, "edt_user")->setText("SYSDBA");
        child<QLineEdit>(w, "edt_pwd")->setText(toQString(source.password()));
    }

    // A wizard shown on the sheet kind, with `path` as its workbook.
    std::unique_ptr<TF_data_tran> sheetWizard(const std::string& path) {
        OpenSysIni(iniPath("excel", "[SYS]\nSYS_ID=2\n"));
        auto w = std::make_unique<TF_data_tran>(nullptr, *rec);
        w->show();
        child<QLineEdit>(*w, "edt_filename")->setText(toQString(path));
        return w;
    }

    // A wizard that has run the sheet into ORDERS, writing the texts of refused rows into
    // column 3.
    std::unique_ptr<TF_data_tran> runSheet(const std::string& path) {
        auto w = sheetWizard(path);
        child<QComboBox>(*w, "cmb_table")->setCurrentText("orders");
        child<QSpinBox>(*w, "edt_return")->setValue(3);
        dialogs.buttonAnswers = {DialogButton::Yes};
        child<QPushButton>(*w, "btn_next")->click();
        EXPECT_EQ(w->step(), 2);
        child<QPushButton>(*w, "btn_next")->click();
        EXPECT_TRUE(w->finished());
        return w;
    }

    std::string log(TF_data_tran& w) {
        return fromQString(child<QPlainTextEdit>(w, "mem_msg")->toPlainText());
    }

    TempDatabase source;
    TempDatabase target;
    Tdatabase_rec* rec = nullptr;
    RecordingDialogs dialogs;
};

TEST_F(WizardTest, ShowingReadsTheSettingsAndTheNextStepSavesThemWithoutThePassword) {
    TF_data_tran w(nullptr, *rec);
    w.show();
    EXPECT_EQ(w.sourceKind(), transfer::SourceKind::Firebird);
    EXPECT_EQ(w.step(), 1);
    EXPECT_FALSE(child<QPushButton>(w, "btn_pre")->isVisible());
    fillFirebirdSource(w);
    child<QPushButton>(w, "btn_next")->click();
    EXPECT_EQ(w.step(), 2);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(SysIni().readString("SYS", "DATABASE_NAME", ""), source.database());
    EXPECT_EQ(SysIni().readString("SYS", "DBUSER_NO", ""), "SYSDBA");
    EXPECT_FALSE(SysIni().valueExists("SYS", "PASSWORD"));
    std::ifstream file(SysIni().path());
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(text.find(source.password()), std::string::npos);
    ASSERT_EQ(w.lists().tables.size(), 2u);
    EXPECT_EQ(w.lists().tables[0].from_name, "ITEM");
    EXPECT_EQ(w.lists().tables[0].to_name, "ITEM");
    EXPECT_FALSE(w.lists().tables[0].sel);
}

TEST_F(WizardTest, AStoredExcelKindEnablesTheFileControls) {
    struct Case {
        const char* ini;
        int index;
        bool fileEnabled;
    };
    const Case cases[] = {{"[SYS]\nSYS_ID=2\n", 2, true}, {"[SYS]\nSYS_ID=7\n", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        OpenSysIni(iniPath("kind", c.ini));
        TF_data_tran w(nullptr, *rec);
        w.show();
        EXPECT_EQ(child<QComboBox>(w, "cmb_data_src")->currentIndex(), c.index);
        EXPECT_EQ(child<QLineEdit>(w, "edt_filename")->isEnabled(), c.fileEnabled);
    }
}

TEST_F(WizardTest, SheetChecksStopOnTheFirstStep) {
    OpenSysIni(iniPath("sheet", "[SYS]\nSYS_ID=2\n"));
    struct Case {
        const char* file;
        const char* table;
        const char* message;
    };
    const std::string existing = SysIni().path();
    const Case cases[] = {
        {"", "", "文件名称不能为空!"},
        {"/no/such/file.xlsx", "", "文件名称不存在!"},
        {existing.c_str(), "", "导入表名不能为空!"},
        {existing.c_str(), "nosuch", "导入表名无效!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.messages.clear();
        TF_data_tran w(nullptr, *rec);
        w.show();
        child<QLineEdit>(w, "edt_filename")->setText(c.file);
        child<QComboBox>(w, "cmb_table")->setCurrentText(c.table);
        if (!*c.table) child<QComboBox>(w, "cmb_table")->setCurrentIndex(-1);
        child<QPushButton>(w, "btn_next")->click();
        EXPECT_EQ(w.step(), 1);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message));
    }
}

TEST_F(WizardTest, ABadSourceConnectionStaysOnTheFirstStep) {
    TF_data_tran w(nullptr, *rec);
    w.show();
    child<QLineEdit>(w, "edt_database")->setText("/no/such/database.fdb");
    child<QPushButton>(w, "btn_next")->click();
    EXPECT_EQ(w.step(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("连接错误:")));
}

TEST_F(WizardTest, RunsAfterOneQuestionNamingTheTablesToEmpty) {
    source.run("insert into orders values (1, 'a'); insert into item values (10, 1)");
    target.run("insert into orders values (5, 'old'); insert into item values (50, 5)");
    TF_data_tran w(nullptr, *rec);
    w.show();
    fillFirebirdSource(w);
    child<QPushButton>(w, "btn_next")->click();
    for (transfer::TableEntry& t : w.lists().tables) t.sel = t.is_delete = true;
    w.listsChanged();
    dialogs.buttonAnswers = {DialogButton::Yes};
    child<QPushButton>(w, "btn_next")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("将先删除以下表中的数据:\nITEM\nORDERS\n是否继续?"));
    EXPECT_EQ(w.step(), 3);
    EXPECT_TRUE(w.finished());
    EXPECT_EQ(child<QPushButton>(w, "btn_next")->text(), QStringLiteral("完成"));
    EXPECT_FALSE(child<QPushButton>(w, "btn_next")->isEnabled());
    EXPECT_EQ(log(w), "0002：删除数据 ITEM 行数: 1\n0001：删除数据 ORDERS 行数: 1\n"
                      "0001：从表 ORDERS 接转数据至表 ORDERS 记录：1　成功：1 失败：0\n"
                      "0002：从表 ITEM 接转数据至表 ITEM 记录：1　成功：1 失败：0");
    EXPECT_EQ(Rows(target.connection(), "select id from item"), (Lines{"10"}));

    // Back to the lists without a question, and the same lists run again.
    child<QPushButton>(w, "btn_pre")->click();
    EXPECT_EQ(w.step(), 2);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(WizardTest, NoAnswerToTheQuestionDeletesNothing) {
    target.run("insert into orders values (5, 'old')");
    TF_data_tran w(nullptr, *rec);
    w.show();
    fillFirebirdSource(w);
    child<QPushButton>(w, "btn_next")->click();
    child<QCheckBox>(w, "ck_delete_onley")->setChecked(true);
    w.lists().tables[1].sel = w.lists().tables[1].is_delete = true;
    dialogs.buttonAnswers = {DialogButton::No};
    child<QPushButton>(w, "btn_next")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("是否只删除不接转?\n将先删除以下表中的数据:\nORDERS"));
    EXPECT_EQ(w.step(), 2);
    EXPECT_EQ(Rows(target.connection(), "select id from orders"), (Lines{"5"}));
}

// The pause is clicked while the run is under way (handled between two slices of rows): what
// was copied until then is committed, and "开始" goes on with the next row. The table is large
// enough that copying it takes several slices.
TEST_F(WizardTest, PausesAfterTheRowInProgressCommitsAndGoesOn) {
    source.connection().executeDirect(
        "execute block as declare i integer = 1; begin while (i <= 50000) do begin "
        "insert into orders values (:i, 'n'); i = i + 1; end end");
    TF_data_tran w(nullptr, *rec);
    w.show();
    fillFirebirdSource(w);
    child<QPushButton>(w, "btn_next")->click();
    w.lists().tables[1].sel = true;  // ORDERS
    QPushButton* next = child<QPushButton>(w, "btn_next");
    // Paused between two slices once rows have been applied: on a slow machine the first
    // slices may only open the tables.
    auto* progress = child<QProgressBar>(w, "ProgressBar1");
    QTimer pauser;
    QObject::connect(&pauser, &QTimer::timeout, next, [&] {
        if (w.step() != 3 || progress->value() <= 0) return;
        pauser.stop();
        next->click();
    });
    pauser.start(0);
    next->click();
    EXPECT_TRUE(w.paused());
    EXPECT_FALSE(w.finished());
    EXPECT_EQ(next->text(), QStringLiteral("开始"));
    EXPECT_FALSE(rec->connection.inTransaction());
    const int copied =
        std::stoi(transfer_testing::Count(*transfer_testing::Attach(target), "orders"));
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, 50000);
    EXPECT_EQ(log(w), "");

    next->click();
    EXPECT_TRUE(w.finished());
    EXPECT_EQ(log(w), "0001：从表 ORDERS 接转数据至表 ORDERS 记录：50000　成功：50000 失败：0");
    EXPECT_EQ(transfer_testing::Count(*transfer_testing::Attach(target), "orders"), "50000");
}

TEST_F(WizardTest, ClosingAsksOnlyWhileARunIsNotFinished) {
    TF_data_tran w(nullptr, *rec);
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(WizardTest, ClosingAPausedRunAsksAndAbandonsIt) {
    source.connection().executeDirect(
        "execute block as declare i integer = 1; begin while (i <= 20) do begin "
        "insert into orders values (:i, 'n'); i = i + 1; end end");
    TF_data_tran w(nullptr, *rec);
    w.show();
    fillFirebirdSource(w);
    child<QPushButton>(w, "btn_next")->click();
    w.lists().tables[1].sel = true;
    QPushButton* next = child<QPushButton>(w, "btn_next");
    QTimer::singleShot(0, next, [next] { next->click(); });
    next->click();
    ASSERT_TRUE(w.paused());

    dialogs.buttonAnswers = {DialogButton::No, DialogButton::Yes};
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.finished());
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(w.finished());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("是否中止数据转移操作?"));
    EXPECT_EQ(next->text(), QStringLiteral("完成"));
}

// A workbook the reader refuses stops the first step with the reader's reason after the
// wizard's own words.
TEST_F(WizardTest, AWorkbookThatCannotBeReadShowsTheReadersReason) {
    OpenSysIni(iniPath("unreadable", "[SYS]\nSYS_ID=2\n"));
    const std::string folder = testing_support::runDirectory();
    const std::string noWorkbook = folder + "/wizard_not_a_workbook.xlsx";
    std::ofstream(noWorkbook) << "id,name\n1,a\n";
    const std::string lost = folder + "/wizard_lost_sheet.xlsx";
    const std::string deep = folder + "/wizard_deep_sheet.xlsx";
    const std::string untitled = folder + "/wizard_untitled_sheet.xlsx";
    {
        office_test::Parts parts = office_test::handMadeParts(false);
        std::string& book = parts[office_test::kWorkbook].second;
        book.replace(book.find("activeTab=\"1\""), 13, "activeTab=\"0\"");
        parts[office_test::kSheet1].second = office_test::worksheet(
            "<row r=\"1\"><c t=\"inlineStr\"><is><t>id</t></is></c><c><f>1+1</f></c></row>");
        office_test::writeZip(untitled, parts);
    }
    {
        office_test::Parts parts = office_test::handMadeParts(false);
        std::string nested;
        for (int i = 0; i < 300; ++i) nested = "<x>" + nested + "</x>";
        parts[office_test::kSheet1].second = "<worksheet>" + nested + "</worksheet>";
        office_test::writeZip(deep, parts);
        parts.erase(parts.begin() + office_test::kSheet1);
        office_test::writeZip(lost, parts);
    }
    // A chart, dialog or macro sheet as the active sheet holds no rows to list.
    const std::string charts = testing_support::ScriptFolder(
        std::string(VELMORA_TRANSFER_TEST_DIR) + "/make_chart_sheets.py", "chart-sheets");
    ASSERT_FALSE(charts.empty()) << "make_chart_sheets.py failed";
    const auto unreadable = [](const std::string& file) { return "打开文件:" + file + " 有误!\n"; };
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {noWorkbook, unreadable(noWorkbook) + "文件不是有效的Excel工作簿:" + noWorkbook},
        {lost, unreadable(lost) + "文件不是有效的Excel工作簿:" + lost +
                   ",缺少部件:xl/worksheets/sheet1.xml"},
        {deep, unreadable(deep) + "工作簿的XML元素嵌套超过256层的上限:" + deep},
        // A title formula without its value names no column.
        {untitled, "打开excel页出错!\n单元格导入!B1的公式没有计算结果"},
        {charts + "/chart.xlsx", "打开excel页出错!\n活动页是图表,不是工作表:Chart1"},
        {charts + "/chart.xls", "打开excel页出错!\n活动页是图表,不是工作表:Chart1"},
        {charts + "/dialog.xls", "打开excel页出错!\n活动页是对话框,不是工作表:Dialog1"},
        {charts + "/macro.xls", "打开excel页出错!\n活动页是宏表,不是工作表:Macro1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.messages.clear();
        TF_data_tran w(nullptr, *rec);
        w.show();
        child<QLineEdit>(w, "edt_filename")->setText(toQString(c.file));
        child<QComboBox>(w, "cmb_table")->setCurrentText("orders");
        child<QPushButton>(w, "btn_next")->click();
        EXPECT_EQ(w.step(), 1);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, toQString(c.message));
    }
}

TEST_F(WizardTest, ImportsASheetAndSavesTheRefusedRowsIntoACopy) {
    target.run("insert into orders values (2, 'taken')");
    const std::string path = writeOrdersSheet("wizard_orders.xlsx");

    const std::unique_ptr<TF_data_tran> wizard = sheetWizard(path);
    TF_data_tran& w = *wizard;
    child<QComboBox>(w, "cmb_table")->setCurrentText("orders");
    child<QSpinBox>(w, "edt_return")->setValue(3);
    dialogs.buttonAnswers = {DialogButton::Yes};
    child<QPushButton>(w, "btn_next")->click();
    ASSERT_EQ(w.step(), 2);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("返回记录将返写至3,是否继续?"));
    ASSERT_EQ(w.lists().columns.size(), 2u);
    EXPECT_EQ(w.lists().columns[0].to_name, "ID");

    child<QPushButton>(w, "btn_next")->click();
    EXPECT_TRUE(w.finished());
    EXPECT_EQ(Rows(target.connection(), "select id, name from orders order by id"),
              (Lines{"1|行", "2|taken", "3|行"}));
    EXPECT_TRUE(log(w).find("导入数据至表 ORDERS 记录：4　成功：2 失败：2") != std::string::npos)
        << log(w);
    EXPECT_FALSE(child<QPushButton>(w, "btn_save_copy")->isHidden());

    // The refused row and the row whose value cannot be converted are both marked.
    const std::string copy = testing_support::runDirectory() + "/wizard_orders_marked.xlsx";
    w.SaveMarkedCopy(copy);
    EXPECT_FALSE(office::Workbook::open(copy).activeSheet().displayText(3, 3).empty());
    EXPECT_EQ(office::Workbook::open(copy).activeSheet().displayText(5, 3),
              "转换成数字出错,字段名:ID,字段值:4x");
    EXPECT_TRUE(office::Workbook::open(path).activeSheet().displayText(3, 3).empty());
    EXPECT_THROW(w.SaveMarkedCopy(path), UserError);

    // Marks a copy holds are not asked about.
    dialogs.messages.clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs.messages.empty());
}

// A blank that begins a table's name is part of it: the sheet goes into " ORDERS", not ORDERS.
TEST_F(WizardTest, ImportsIntoAChosenTableWhoseNameBeginsWithABlank) {
    target.run("create table \" ORDERS\" (id integer not null primary key, name varchar(20))");
    const std::string path = writeOrdersSheet("wizard_lead.xlsx");
    const std::unique_ptr<TF_data_tran> wizard = sheetWizard(path);
    TF_data_tran& w = *wizard;
    QComboBox* table = child<QComboBox>(w, "cmb_table");
    table->setCurrentIndex(table->findText(QStringLiteral(" ORDERS")));
    ASSERT_GE(table->currentIndex(), 0);
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(table, &leave);
    EXPECT_EQ(table->currentText(), QStringLiteral(" ORDERS"));
    child<QPushButton>(w, "btn_next")->click();
    ASSERT_EQ(w.step(), 2);
    child<QPushButton>(w, "btn_next")->click();
    EXPECT_TRUE(w.finished());
    EXPECT_EQ(Rows(target.connection(), "select id, name from \" ORDERS\" order by id"),
              (Lines{"1|行", "2|行", "3|行"}));
    EXPECT_EQ(Rows(target.connection(), "select count(*) from orders"), (Lines{"0"}));
}

// Marks not yet saved are asked about before closing or going back to step 1 drops them; each
// answer does what it says, and whatever keeps the wizard keeps the marks too.
TEST_F(WizardTest, UnsavedMarksAreAskedAboutBeforeTheyAreDropped) {
    const std::string sheet = writeOrdersSheet("wizard_marks.xlsx");
    const std::string dir = testing_support::runDirectory() + "/";
    const std::string existing = dir + "wizard_marks_existing.xlsx";
    using B = DialogButton;
    struct Case {
        const char* what;
        bool back;  // "上一步" from step 2 instead of closing
        std::deque<DialogButton> answers;
        std::optional<std::string> file;  // the save dialog's answer, "" cancel; none: not shown
        bool goesOn;
    };
    const Case cases[] = {
        {"cancel", false, {B::Cancel}, std::nullopt, false},
        {"discard", false, {B::Discard}, std::nullopt, true},
        {"save", false, {B::Save}, dir + "wizard_marks_close.xlsx", true},
        {"save, dialog cancelled", false, {B::Save}, "", false},
        {"save, existing file kept", false, {B::Save, B::No}, existing, false},
        {"back, cancel", true, {B::Cancel}, std::nullopt, false},
        {"back, discard", true, {B::Discard}, std::nullopt, true},
        {"back, save", true, {B::Save}, dir + "wizard_marks_back.xlsx", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(existing, std::ios::trunc) << "keep";
        target.run("delete from orders");
        std::unique_ptr<TF_data_tran> w = runSheet(sheet);
        if (c.back) child<QPushButton>(*w, "btn_pre")->click();  // a finished run asks nothing
        ASSERT_EQ(w->step(), c.back ? 2 : 3);
        dialogs.messages.clear();
        dialogs.buttonAnswers = c.answers;
        if (c.file) answerSaveDialog(*w, toQString(*c.file));
        bool wentOn;
        if (c.back) {
            child<QPushButton>(*w, "btn_pre")->click();
            wentOn = w->step() == 1;
        } else {
            wentOn = w->close();
        }
        EXPECT_EQ(wentOn, c.goesOn);
        ASSERT_GE(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0],
                  (DialogRequest{DialogType::Warning, QStringLiteral("警告"),
                                 QStringLiteral("出错标记尚未保存,是否保存带标记的副本?"),
                                 {B::Save, B::Discard, B::Cancel}}));
        EXPECT_TRUE(dialogs.buttonAnswers.empty());
        if (c.file && c.goesOn) {
            EXPECT_EQ(office::Workbook::open(*c.file).activeSheet().displayText(5, 3),
                      "转换成数字出错,字段名:ID,字段值:4x");
        }
        EXPECT_EQ(std::filesystem::file_size(existing), 4u);

        // Gone or saved: nothing more to ask. Kept: asked again.
        dialogs.messages.clear();
        dialogs.buttonAnswers = {B::Discard};
        EXPECT_TRUE(w->close());
        EXPECT_EQ(dialogs.messages.size(), c.goesOn ? 0u : 1u);
    }
}

// Typing in the left grid searches the names whatever cell is current, as from a "选择" box
// just clicked; the search goes on from the current row, in any case, wrapping at the end.
TEST_F(WizardTest, TypingFindsATableByNameFromAnyColumn) {
    TF_data_tran w(nullptr, *rec);
    w.show();
    fillFirebirdSource(w);
    child<QPushButton>(w, "btn_next")->click();
    ASSERT_EQ(w.lists().tables.size(), 2u);  // ITEM, ORDERS
    auto* grid = child<QTableView>(w, "tableview_from");
    struct Case {
        int row;
        int column;
        const char* typed;
        int found;
    };
    const Case cases[] = {
        {0, 0, "or", 1},   // "选择"
        {1, 2, "IT", 0},   // "删除", wrapping
        {0, 1, "ord", 1},  // "名称"
        {0, 0, "x", 0},    // no match keeps the row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        grid->keyboardSearch({});  // the next key starts a new search, as after a pause
        grid->setCurrentIndex(grid->model()->index(c.row, c.column));
        QTest::keyClicks(grid, c.typed);
        EXPECT_EQ(grid->currentIndex().row(), c.found);
    }
    EXPECT_FALSE(w.lists().tables[0].sel) << "typing ticks no box";
}

// A SQL Server source stood in for by SQLite through its ODBC driver: only the connect differs.
class SqliteSourceWizard : public TF_data_tran {
public:
    SqliteSourceWizard(Tdatabase_rec& target, std::string file)
        : TF_data_tran(nullptr, target), m_file(std::move(file)) {}

protected:
    void connectSqlServer(odbc::Connection& connection, const std::string&, const std::string&,
                          const std::string&, const std::string&, std::string& error) override {
        connection.disconnect();
        connection.connect("Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" +
                           m_file);
        error.clear();
    }

private:
    std::string m_file;
};

std::string sqliteOrders() {
    const std::filesystem::path path =
        std::filesystem::path(testing_support::runDirectory()) / "wizard_query_source.db";
    std::filesystem::remove(path);
    odbc::Connection sqlite;
    sqlite.connect("Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" +
                   path.string());
    for (const char* sql :
         {"create table orders (id integer primary key, name varchar(20))",
          "insert into orders values (1, 'a')", "insert into orders values (2, 'b')"})
        sqlite.executeScalar(sql);
    return path.string();
}

// Query mode through the wizard, from each source kind that has it: the query's columns are
// listed with their targets, and its rows copied into the chosen table.
TEST_F(WizardTest, QueryModeCopiesTheRowsOfTheQuery) {
    source.run("insert into orders values (1, 'a'); insert into orders values (2, 'b')");
    const std::string sqlite = sqliteOrders();
    struct Case {
        const char* kind;
        int index;
    };
    for (const Case c : {Case{"FIRE BIRD", 1}, Case{"MS SQL SERVER", 0}}) {
        SCOPED_TRACE(c.kind);
        target.run("delete from orders");
        SqliteSourceWizard w(*rec, sqlite);
        w.show();
        child<QComboBox>(w, "cmb_data_src")->setCurrentIndex(c.index);
        fillFirebirdSource(w);
        child<QCheckBox>(w, "ck_from_query")->click();
        child<CodeEditor>(w, "edt_query_sql")
            ->setPlainText("select id + 10 as id, name from orders");
        QComboBox* table = child<QComboBox>(w, "cmb_table");
        table->setCurrentIndex(table->findText("ORDERS"));
        child<QPushButton>(w, "btn_next")->click();
        ASSERT_EQ(w.step(), 2) << (dialogs.messages.empty()
                                       ? ""
                                       : fromQString(dialogs.messages.back().text));
        ASSERT_EQ(w.lists().columns.size(), 2u);
        EXPECT_EQ(w.lists().columns[0].to_name, "ID");
        EXPECT_EQ(w.lists().columns[1].to_name, "NAME");

        child<QPushButton>(w, "btn_next")->click();
        EXPECT_TRUE(w.finished());
        EXPECT_EQ(log(w), "从查询导入数据至表 ORDERS 记录：2　成功：2 失败：0");
        EXPECT_EQ(Rows(target.connection(), "select id, name from orders order by id"),
                  (Lines{"11|a", "12|b"}));
        EXPECT_FALSE(rec->connection.inTransaction());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// Whatever a command throws ends at the wizard's edge in an error box.
TEST(RunWizardCommand, ShowsEveryExceptionInAnErrorBox) {
    RecordingDialogs dialogs;
    struct Case {
        const char* text;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"文件不是有效的Excel工作簿", [] { throw UserError("文件不是有效的Excel工作簿"); }},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }},
        {"basic_string::_M_create", [] { throw std::length_error("basic_string::_M_create"); }},
        {"vector::_M_range_check", [] { throw std::out_of_range("vector::_M_range_check"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.messages.clear();
        EXPECT_NO_THROW(RunWizardCommand(c.command));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.text));
    }
}

}  // namespace
