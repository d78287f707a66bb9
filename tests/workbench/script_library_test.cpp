// The script library against a real master database and a real target database: importing
// UTF-8 and GB18030 files, runs of selected scripts with their "is_active" result, functions
// and procedures stored into the target's p_object with their flags, and the window offscreen.
#include "workbench/script_library.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "interpreter/debugger.h"
#include "interpreter/fun_rec.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/output.h"
#include "interpreter/registry.h"
#include "main_window_fixture.h"
#include "platform/fb/query.h"
#include "recording_dialogs.h"
#include "support/temp_database.h"
#include "workbench/editor_tab.h"
#include "workbench/f_dialog.h"
#include "workbench/f_script_library.h"
#include "workbench/object_actions.h"
#include "workbench/object_grid.h"
#include "workbench/qt_text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDatabase;

// As sql/fb_master.sql makes it.
constexpr const char* kMasterLibraryDdl =
    "create table p_object (obj_name varchar(1024) not null, data blob sub_type text, "
    "is_active char(1))";
// The target as the program runner's tests make it: p_object keyed by name with a text flag, and a
// table t to count effects.
constexpr const char* kTargetDdl =
    "create table p_object (obj_name varchar(100) not null primary key, "
    "data blob sub_type text, flag varchar(20));"
    "create table t (a integer)";
// Name of the database record the runs use as target.
constexpr const char* kTargetName = "LibTarget";

// Text of the information box a run shows when the target's connection is already in a
// transaction; nothing runs then.
constexpr const char* kBusyText = "请等待，系统正在事务处理之中...";

// A folder of its own for each test's files.
std::string freshFolder() {
    // The counter gives every call its own folder within the process; the non-ASCII folder name
    // has every file path carry Chinese characters.
    static int counter = 0;
    const std::string folder =
        testing_support::runDirectory() + "/脚本库_" + std::to_string(++counter);
    fs::create_directories(folder);
    return folder;
}

// Binary mode writes the bytes as given, without newline translation.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file in binary, so saved line endings can be compared byte for byte.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One row of the master library; the defaulted == compares all three fields and operator<< lets
// gtest print rows in failures.
struct LibraryRow {
    std::string name;
    std::string data;
    std::string active;
    bool operator==(const LibraryRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LibraryRow& row) {
    return out << "{" << row.name << ", " << row.data << ", " << row.active << "}";
}

// Rows come in name order; an is_active never set reads as "", as the expected rows assume.
std::vector<LibraryRow> readLibrary(fb::Connection& master) {
    fb::Query query(&master, "select obj_name, data, is_active from p_object order by obj_name");
    std::vector<LibraryRow> rows;
    for (const auto& row : query.open().rows)
        rows.push_back({row.at(0).toText(), row.at(1).toText(), row.at(2).toText()});
    return rows;
}

// Inserts without is_active, so a new script starts unmarked; a library already open sees it only
// after Open again.
void addScript(fb::Connection& master, const std::string& name, const std::string& data) {
    fb::Query insert(&master, "insert into p_object (obj_name, data) values (:n, :d)");
    insert.params().byName("n").setValue(fb::Value::text(name));
    insert.params().byName("d").setValue(fb::Value::text(data));
    insert.execute();
}

std::vector<QString> texts(const std::vector<DialogRequest>& messages) {
    std::vector<QString> shown;
    for (const DialogRequest& m : messages) shown.push_back(m.text);
    return shown;
}

// A master database for the library and a target database for its runs, both real; the library is
// opened on the master in SetUp.
class ScriptLibraryTest : public ::testing::Test {
protected:
    TempDatabase master{kMasterLibraryDdl};
    TempDatabase target{kTargetDdl};
    RecordingDialogs dialogs;
    Tdatabase_rec* rec = nullptr;
    std::unique_ptr<ScriptLibrary> library;

    void SetUp() override {
        StartInterpreter();
        rec = &GetDatabaseRec(kTargetName, 0);
        std::string error;
        ConnectDbExpress(rec->connection, "", target.file(), target.user(), target.password(),
                         error);
        ASSERT_EQ(error, "");
        library = std::make_unique<ScriptLibrary>(&master.connection());
        library->Open();
    }
    void TearDown() override {
        // The library goes before the interpreter ends.
        library.reset();
        EXPECT_EQ(EndInterpreter(), "");
        OutputControl = nullptr;
        FreeDatabaseRecs();
    }

    // The values of t in ascending order.
    std::vector<int> rowsOfT() {
        fb::Query query(&target.connection(), "select a from t order by a");
        std::vector<int> values;
        for (const auto& row : query.open().rows) values.push_back(std::stoi(row.at(0).toText()));
        return values;
    }
    // data and flag of the target's stored program; empty when there is none.
    std::vector<std::string> storedProgram(const std::string& name) {
        fb::Query query(&target.connection(), "select data, flag from p_object where obj_name = :n");
        query.params().byName("n").setValue(fb::Value::text(name));
        const fb::ResultSet rows = query.open();
        if (rows.rows.empty()) return {};
        return {rows.rows[0].at(0).toText(), rows.rows[0].at(1).toText()};
    }
    // Dataset records are numbered from 1 to recordCount; names come in the dataset's order, not
    // the table's.
    std::vector<std::string> datasetNames() {
        dataset::DataSet& rows = library->rows();
        std::vector<std::string> names;
        const int field = rows.requireField("obj_name");
        for (int row = 1; row <= rows.recordCount(); ++row)
            names.push_back(rows.valueAt(row, field).text());
        return names;
    }
};

// --- import ---

TEST_F(ScriptLibraryTest, ImportStoresEachFileByItsPathAsUtf8Text) {
    const std::string folder = freshFolder();
    const struct {
        const char* what;
        std::string file;
        std::string bytes;
        // file is the path written, bytes its raw content, text what the library must store for
        // it.
        std::string text;
    } cases[] = {
        {"UTF-8 with Chinese content", folder + "/报表.sql", "print '你好，世界'",
         "print '你好，世界'"},
        {"UTF-8 with a byte-order mark", folder + "/带标记.sql", "\xEF\xBB\xBFprint '中文'",
         "print '中文'"},
        {"GB18030", folder + "/国标.txt",
         "print '\xc4\xe3\xba\xc3\xa3\xac\xca\xc0\xbd\xe7'\r\nprint '\xb1\xa8\xb1\xed'",
         "print '你好，世界'\r\nprint '报表'"},
        {"GB18030 four-byte character", folder + "/四字节.sql", "-- \x95\x32\x82\x36",
         "-- \xF0\xA0\x80\x80"},
        {"empty file", folder + "/空.sql", "", ""},
    };
    std::vector<std::string> paths;
    std::vector<LibraryRow> expected;
    for (const auto& c : cases) {
        writeBytes(c.file, c.bytes);
        paths.push_back(c.file);
        // Every imported row is expected with its path as obj_name and an unset is_active.
        expected.push_back({c.file, c.text, ""});
    }
    // All files in one call.
    library->ImportScripts(paths);
    EXPECT_TRUE(dialogs.messages.empty()) << texts(dialogs.messages).front().toStdString();
    // readLibrary returns rows in name order, so the expected rows are sorted the same way.
    std::sort(expected.begin(), expected.end(),
              [](const LibraryRow& a, const LibraryRow& b) { return a.name < b.name; });
    EXPECT_EQ(readLibrary(master.connection()), expected);
    // The grid's rows follow in the order the files were given, nothing left to write.
    EXPECT_EQ(datasetNames(), paths);
    // No row is left pending after the import.
    EXPECT_EQ(library->rows().changeCount(), 0);
}

// The master table has no unique key, so each import inserts a row even for a path already stored.
TEST_F(ScriptLibraryTest, ImportingTheSameFileTwiceAppendsASecondRow) {
    const std::string file = freshFolder() + "/twice.sql";
    writeBytes(file, "print 1");
    library->ImportScripts({file});
    library->ImportScripts({file});
    EXPECT_TRUE(dialogs.messages.empty());
    const LibraryRow row{file, "print 1", ""};
    EXPECT_EQ(readLibrary(master.connection()), (std::vector<LibraryRow>{row, row}));
    EXPECT_EQ(library->rows().recordCount(), 2);
}

// A file that cannot be read asks whether to stop: Yes stops, No goes on; its row is gone.
TEST_F(ScriptLibraryTest, AFailedImportAsksWhetherToStop) {
    // The answer to the single question decides whether the file after the missing one is still
    // imported.
    const struct {
        const char* what;
        DialogButton answer;
        bool lastImported;
    } cases[] = {
        {"No goes on with the next file", DialogButton::No, true},
        {"Yes stops the import", DialogButton::Yes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The master is emptied and the library reopened, so each case starts with no rows.
        master.connection().executeDirect("delete from p_object");
        library->Open();
        dialogs.messages.clear();
        const std::string folder = freshFolder();
        const std::string first = folder + "/一.sql", missing = folder + "/缺失.sql",
                          last = folder + "/三.sql";
        writeBytes(first, "print 1");
        writeBytes(last, "print 3");
        // One scripted answer for the one question the missing file raises.
        dialogs.buttonAnswers = {c.answer};
        library->ImportScripts({first, missing, last});

        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
        // The question names the missing path twice, once as the file and once in the error, with
        // "\r\n" between its lines.
        EXPECT_EQ(dialogs.messages[0].text,
                  toQString("导入错语，是否中止?\r\n文件：" + missing +
                            "\r\n错误：文件打开失败:" + missing));
        EXPECT_EQ(dialogs.messages[0].buttons,
                  (std::vector<DialogButton>{DialogButton::Yes, DialogButton::No}));
        std::vector<std::string> stored;
        for (const LibraryRow& row : readLibrary(master.connection())) stored.push_back(row.name);
        std::vector<std::string> expected{first};
        if (c.lastImported) expected.push_back(last);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(stored, expected);
        // The failed file leaves no row in the dataset either, and nothing pending.
        EXPECT_EQ(library->rows().recordCount(), static_cast<int>(expected.size()));
        EXPECT_EQ(library->rows().changeCount(), 0);
    }
}

// A master table that refuses a second row of a name: the refused row is dropped, not kept
// for the library's next write.
TEST_F(ScriptLibraryTest, ARowTheMasterRefusesIsDropped) {
    // A master with obj_name unique, so the second import of the same path is refused by the
    // database.
    TempDatabase strict{
        "create table p_object (obj_name varchar(200) not null unique, "
        "data blob sub_type text, is_active char(1))"};
    ScriptLibrary strictLibrary(&strict.connection());
    strictLibrary.Open();
    const std::string folder = freshFolder();
    const std::string once = folder + "/once.sql", other = folder + "/other.sql";
    writeBytes(once, "print 1");
    writeBytes(other, "print 2");
    // No to the question: the import goes on with the other file.
    dialogs.buttonAnswers = {DialogButton::No};
    strictLibrary.ImportScripts({once, once, other});

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        toQString("导入错语，是否中止?\r\n文件：" + once + "\r\n错误：")))
        << dialogs.messages[0].text.toStdString();
    // The error part carries the database's own UNIQUE wording.
    EXPECT_NE(dialogs.messages[0].text.indexOf("UNIQUE"), -1)
        << dialogs.messages[0].text.toStdString();
    // Only the first import of once and the other file are stored; the refused row is not written
    // by a later post either.
    EXPECT_EQ(readLibrary(strict.connection()),
              (std::vector<LibraryRow>{{once, "print 1", ""}, {other, "print 2", ""}}));
    EXPECT_EQ(strictLibrary.rows().recordCount(), 2);
    EXPECT_EQ(strictLibrary.rows().changeCount(), 0);
}

// --- runs ---

constexpr const char* kGood = "/lib/good.sql";
// Library names with no file behind them; the scripts are added straight to the master.
constexpr const char* kBad = "/lib/bad.sql";
constexpr const char* kPrints = "/lib/prints.sql";

// is_active after each case is listed in name order: bad, good, prints.
TEST_F(ScriptLibraryTest, RunMarksEachScriptAndGoesOnAfterAFailure) {
    addScript(master.connection(), kGood, "insert into t values (1)\nprint 'ok'");
    // The first statement runs, the second fails: the whole script is rolled back.
    addScript(master.connection(), kBad, "insert into t values (2)\ndeclare @i int = 0\nset @i = 1 / @i");
    addScript(master.connection(), kPrints, "print '中文'\ninsert into t values (3)");
    const struct {
        const char* what;
        std::vector<std::string> names;
        bool busy;
        std::vector<QString> messages;
        // "" stands for a script the case did not run.
        std::vector<std::string> active;  // bad, good, prints
        std::vector<int> t;
    } cases[] = {
        {"a good script then a failing one", {kGood, kBad}, false,
         {QStringLiteral("脚本：/lib/bad.sql\r\n错误："), QStringLiteral("除数不能为零"),
          QStringLiteral("脚本：/lib/good.sql\r\nok")},
         {"N", "Y", ""}, {1}},
        {"names are found without regard to case", {"/LIB/PRINTS.SQL"}, false,
         {QStringLiteral("脚本：/lib/prints.sql\r\n中文")}, {"", "", "Y"}, {3}},
        {"a name no longer in the library", {"/lib/gone.sql", kGood}, false,
         {QStringLiteral("对象不存在:/lib/gone.sql"), QStringLiteral("脚本：/lib/good.sql\r\nok")},
         {"", "Y", ""}, {1}},
        {"a target inside a transaction stops the run", {kGood, kPrints}, true,
         {QString::fromUtf8(kBusyText)}, {"", "", ""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Marks and t are reset and the library reopened, so each case starts from unmarked rows.
        master.connection().executeDirect("update p_object set is_active = null");
        target.connection().executeDirect("delete from t");
        library->Open();
        dialogs.messages.clear();
        // The busy case opens a transaction on the target before the run and rolls it back after,
        // leaving the connection free for the next case.
        if (c.busy) rec->connection.startTransaction();
        library->RunScripts(c.names, *rec);
        if (c.busy) rec->connection.rollback();

        // Each expected text is found in the boxes, in this order.
        QString shownTexts;
        // Box texts are joined with "|" and each expected text must be found after the end of the
        // previous match, so order counts while boxes may hold more text.
        for (const DialogRequest& m : dialogs.messages) shownTexts += m.text + "|";
        qsizetype from = 0;
        for (const QString& expected : c.messages) {
            const qsizetype at = shownTexts.indexOf(expected, from);
            EXPECT_NE(at, -1) << expected.toStdString() << " in " << shownTexts.toStdString();
            if (at >= 0) from = at + expected.size();
        }
        std::vector<std::string> active;
        for (const LibraryRow& row : readLibrary(master.connection())) active.push_back(row.active);
        EXPECT_EQ(active, c.active);
        // The grid's rows show the results too.
        std::vector<std::string> shown;
        dataset::DataSet& rows = library->rows();
        // The dataset's rows are compared as well as the table, so the grid shows the marks
        // without reopening.
        for (int row = 1; row <= rows.recordCount(); ++row)
            shown.push_back(rows.valueAt(row, rows.requireField("is_active")).toText());
        EXPECT_EQ(shown, c.active);
        EXPECT_EQ(rowsOfT(), c.t);
        // No run leaves the target in a transaction, the busy one included.
        EXPECT_FALSE(rec->connection.inTransaction());
    }
}

// Failures are error boxes with one Yes button, busy targets an information box.
TEST_F(ScriptLibraryTest, RunMessagesHaveTheirBoxes) {
    // kBad and a missing name give one error box each, both with only a Yes button.
    addScript(master.connection(), kBad, "declare @i int = 0\nset @i = 1 / @i");
    library->Open();
    library->RunScripts({kBad, "/lib/gone.sql"}, *rec);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const DialogRequest& m : dialogs.messages) {
        EXPECT_EQ(m.type, DialogType::Error);
        EXPECT_EQ(m.buttons, std::vector<DialogButton>{DialogButton::Yes});
    }
    dialogs.messages.clear();
    // A transaction left open on the target makes the run stop with the information box alone.
    rec->connection.startTransaction();
    library->RunScripts({kBad}, *rec);
    rec->connection.rollback();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Information);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(kBusyText));
}

// A window that records what reaches it, as an editor tab would show it.
class RecordingWindow final : public DebugWindow {
public:
    std::vector<std::string> printed;
    void PrintText(const std::string& text) override { printed.push_back(text); }
    void PrintInteger(std::int64_t value) override { printed.push_back(std::to_string(value)); }
    void MessageText(const std::string&) override {}
    void ResultPage(const std::string&, const dataset::DataSet&) override {}
    void ProcessEvents() override {}
};

// What the scripts print is shown in one box once the run has ended, by script and in run
// order; it does not go to the editor tab that ran last, which gets its window back.
TEST_F(ScriptLibraryTest, PrintsAreShownTogetherAfterTheRun) {
    // a prints a text and an integer and selects, b prints nothing, c prints and then fails, d
    // prints.
    addScript(master.connection(), "/lib/a.sql", "print '甲'\nprint 7\nselect * from t");
    addScript(master.connection(), "/lib/b.sql", "insert into t values (1)");
    addScript(master.connection(), "/lib/c.sql", "print 'before'\ndeclare @i int = 0\nset @i = 1 / @i");
    addScript(master.connection(), "/lib/d.sql", "print 'last'");
    library->Open();
    RecordingWindow tab;
    // A tab's entry with this window, and the global output target set to it, stand for the editor
    // tab that ran last.
    Tfun_rec* tabEntry = CreateFunRec("tab", &rec->connection, "print 1", "", nullptr);
    tabEntry->window = &tab;
    OutputControl = &tab;

    // Run order d, b, a, c: the prints box lists d, a and c in that order with a blank line
    // between scripts, leaves out b, and keeps what c printed before its failure.
    library->RunScripts({"/lib/d.sql", "/lib/b.sql", "/lib/a.sql", "/lib/c.sql"}, *rec);

    // c's error box comes first, then the prints box with only an Ok button.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("脚本：/lib/c.sql\r\n错误：")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[1].type, DialogType::Information);
    EXPECT_EQ(dialogs.messages[1].buttons, std::vector<DialogButton>{DialogButton::Ok});
    EXPECT_EQ(dialogs.messages[1].text,
              QStringLiteral("脚本：/lib/d.sql\r\nlast\r\n\r\n脚本：/lib/a.sql\r\n甲\r\n7\r\n\r\n"
                             "脚本：/lib/c.sql\r\nbefore"));
    // Nothing reached the tab's window, and both the output target and the entry's window are as
    // before the run.
    EXPECT_TRUE(tab.printed.empty());
    EXPECT_EQ(OutputControl, &tab);
    EXPECT_EQ(tabEntry->window, &tab);
    ForgetDebugWindow(&tab);
    FreeFunRec(tabEntry);

    // A run that prints nothing shows no box.
    dialogs.messages.clear();
    // b prints nothing, so no box is shown.
    library->RunScripts({"/lib/b.sql"}, *rec);
    EXPECT_TRUE(dialogs.messages.empty());
    // The output target is null after this run.
    EXPECT_EQ(OutputControl, nullptr);
}

TEST_F(ScriptLibraryTest, RunKeepsTheCurrentRow) {
    addScript(master.connection(), "/lib/a.sql", "print 1");
    addScript(master.connection(), "/lib/b.sql", "print 2");
    addScript(master.connection(), "/lib/c.sql", "print 3");
    library->Open();
    // Record 2 in name order is /lib/b.sql; a run over other rows must return to it.
    library->rows().setRecNo(2);
    library->RunScripts({"/lib/c.sql", "/lib/a.sql"}, *rec);
    EXPECT_EQ(library->rows().value("obj_name").text(), "/lib/b.sql");
    // The dataset's controls are enabled again after the run.
    EXPECT_FALSE(library->rows().controlsDisabled());
}

// Functions and procedures are stored, not run: a new row gets flag 1, each later store of the
// same name counts it up, as the editor tab stores programs.
TEST_F(ScriptLibraryTest, FunctionsAndProceduresAreStoredWithTheirFlags) {
    const std::string create = "create procedure fill as\ninsert into t values (1)";
    const std::string alter = "alter procedure fill as\ninsert into t values (2)\n-- 第二版";
    const std::string function = "create function twice(@a int) returns int as\nreturn @a * 2";
    const struct {
        const char* what;
        std::string script;
        std::string active;
        std::string name;
        std::vector<std::string> row;  // data and flag afterwards
        bool failed;
    } steps[] = {
        {"create stores a new row", create, "Y", "fill", {create, "1"}, false},
        {"the same create again edits that row", create, "Y", "fill", {create, "2"}, false},
        {"alter", alter, "Y", "fill", {alter, "3"}, false},
        {"an alter that does not compile leaves the row", "alter procedure fill as\nset @x = (",
         "N", "fill", {alter, "3"}, true},
        {"a function", function, "Y", "twice", {function, "1"}, false},
    };
    // The target's catalog of stored programs is opened before the steps, so the count at the end
    // shows whether stores reach it.
    OpenCatalogDataset(*rec, CatalogCategory::StoredPrograms);
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // A new script per step; with one-digit numbers name order equals step order, so back() is
        // this step's row.
        const std::string name = "/lib/step" + std::to_string(++step) + ".sql";
        addScript(master.connection(), name, s.script);
        library->Open();
        dialogs.messages.clear();
        library->RunScripts({name}, *rec);
        // Only the step that does not compile gives a box; it is marked N and the stored row keeps
        // the alter's text and flag 3.
        EXPECT_EQ(dialogs.messages.size(), s.failed ? 1u : 0u);
        EXPECT_EQ(readLibrary(master.connection()).back(), (LibraryRow{name, s.script, s.active}));
        EXPECT_EQ(storedProgram(s.name), s.row);
        // The scripts are stored, not run: t stays empty.
        EXPECT_EQ(rowsOfT(), std::vector<int>{});
    }
    // The target's own grid rows show what was stored.
    EXPECT_EQ(rec->dataset(CatalogCategory::StoredPrograms).recordCount(), 2);
}

TEST_F(ScriptLibraryTest, AStoreMakesTheRegistryRereadTheProgram) {
    const std::string create = "create procedure fill as\ninsert into t values (1)";
    const std::string alter = "alter procedure fill as\ninsert into t values (2)";
    addScript(master.connection(), "/lib/create.sql", create);
    addScript(master.connection(), "/lib/alter.sql", alter);
    library->Open();
    library->RunScripts({"/lib/create.sql"}, *rec);
    // A caller loaded the program as stored then.
    Tfun_rec* loaded = CreateFunRec("fill", &rec->connection, create, "1", nullptr);
    library->RunScripts({"/lib/alter.sql"}, *rec);
    EXPECT_EQ(loaded->stale, 1);
    // The alter store flags the entry stale, and CheckFlagChanged sees the stored flag is now "2".
    EXPECT_TRUE(CheckFlagChanged(loaded));
    EXPECT_EQ(loaded->flag_text, "2");
}

// --- the window ---

class ScriptLibraryWindowTest : public ScriptLibraryTest {
protected:
    Tdatabase_rec* requestedTarget = nullptr;
    int requests = 0;
    std::unique_ptr<TF_script_library> window;

    void SetUp() override {
        ScriptLibraryTest::SetUp();
        requestedTarget = rec;
        window = std::make_unique<TF_script_library>(nullptr, *library, [this] {
            ++requests;
            return requestedTarget;
        });
        window->library().Open();
        window->show();
    }
    void TearDown() override {
        window.reset();
        ScriptLibraryTest::TearDown();
    }

    template <typename T>
    T* child(const char* name) {
        // A missing child records a failure and the helper still returns null.
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ObjectGrid* grid() { return child<ObjectGrid>("cxGrid1"); }
    // Column 0 holds obj_name, column 1 is_active as a check state.
    QStringList gridNames() {
        QStringList names;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            names << grid()->model()->index(row, 0).data().toString();
        return names;
    }
    std::vector<Qt::CheckState> gridChecks() {
        std::vector<Qt::CheckState> checks;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            checks.push_back(grid()->model()->index(row, 1).data(Qt::CheckStateRole).value<Qt::CheckState>());
        return checks;
    }
    // Rows are selected in the given order, which selectedNames keeps.
    void selectRows(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = grid()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(grid()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(ScriptLibraryWindowTest, ComponentsAndPopup) {
    EXPECT_EQ(window->objectName(), "F_script_library");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("脚本库"));
    // The batch menu must be a child of the object popup and offer exactly import and run.
    auto* batch = child<QMenu>("p_batch");
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->title(), QStringLiteral("批量"));
    EXPECT_EQ(batch->parent(), child<QMenu>("p_object"));
    QStringList items;
    for (QAction* action : batch->actions()) items << action->objectName() + ":" + action->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("p_imput:导入"), QStringLiteral("P_run:运行")}));
    auto* files = child<QFileDialog>("dlg_open");
    // ExistingFiles lets one opening of the dialog take several files.
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(files->nameFilters(),
              (QStringList{QStringLiteral("文本 (*.txt *.sql)"), QStringLiteral("全部 (*)")}));
    // The grid's columns: the name, and "is_active" as a check box.
    EXPECT_EQ(grid()->model()->columnCount(), 2);
    EXPECT_EQ(grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("对象名称"));
    EXPECT_EQ(grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("有效"));
}

// "导入" takes several files from the open dialog; "运行" runs the selected rows after asking.
TEST_F(ScriptLibraryWindowTest, ImportThenRunTheSelectedRows) {
    const std::string folder = freshFolder();
    writeBytes(folder + "/甲.sql", "insert into t values (1)");
    writeBytes(folder + "/乙.sql", "insert into t values (2)\nset @undeclared = 1");
    // The dialog runs modally, so a zero timer reaches it inside its own loop: it picks both files
    // by quoted names and accepts.
    QTimer::singleShot(0, [&] {
        auto* files = window->findChild<QFileDialog*>("dlg_open");
        ASSERT_TRUE(files && files->isVisible());
        files->setDirectory(toQString(folder));
        files->selectFile(QStringLiteral("\"甲.sql\" \"乙.sql\""));
        QMetaObject::invokeMethod(files, "accept");
    });
    child<QAction>("p_imput")->trigger();
    const QString first = toQString(folder + "/甲.sql"), second = toQString(folder + "/乙.sql");
    // The new rows show in the order imported, both unchecked.
    ASSERT_EQ(gridNames(), (QStringList{first, second}));
    EXPECT_EQ(gridChecks(), (std::vector<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked}));

    // Selected in reverse order: they run in that order.
    selectRows({1, 0});
    EXPECT_EQ(window->selectedNames(),
              (std::vector<std::string>{fromQString(second), fromQString(first)}));
    // Yes to the question asked before the run.
    dialogs.buttonAnswers = {DialogButton::Yes};
    child<QAction>("P_run")->trigger();
    // The question is a warning box; 乙 fails on its undeclared variable and gives the one error
    // box.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("是否运行所选语句?"));
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Warning);
    EXPECT_EQ(dialogs.messages[1].type, DialogType::Error);
    // The rows are read again, in name order: "乙" comes before "甲".
    EXPECT_EQ(gridNames(), (QStringList{second, first}));
    // After the reread 甲, whose run succeeded, is checked and 乙, which failed, is not; 乙's insert
    // is rolled back, so t holds only 1.
    EXPECT_EQ(gridChecks(), (std::vector<Qt::CheckState>{Qt::Unchecked, Qt::Checked}));
    EXPECT_EQ(rowsOfT(), std::vector<int>{1});
    // The status bar's text ends with the row total, 2.
    EXPECT_TRUE(child<QLabel>("StatusBar1Panel0")->text().endsWith(QStringLiteral("共 2")));
}

// Nothing runs without a target, without a selection, or when the question is answered No.
TEST_F(ScriptLibraryWindowTest, RunDoesNothingUnlessEverythingIsThere) {
    addScript(master.connection(), kGood, "insert into t values (1)");
    window->library().Open();
    const struct {
        const char* what;
        bool target;
        bool selected;
        DialogButton answer;
        std::vector<QString> messages;
    } cases[] = {
        {"no target database", false, true, DialogButton::Yes, {}},
        {"no row selected", true, false, DialogButton::Yes, {}},
        {"the question answered No", true, true, DialogButton::No,
         {QStringLiteral("是否运行所选语句?")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        dialogs.buttonAnswers = {c.answer};
        // The callback's answer decides the first case; requests is reset because the target must
        // be asked exactly once per trigger, also with no row selected.
        requestedTarget = c.target ? rec : nullptr;
        requests = 0;
        if (c.selected)
            selectRows({0});
        else
            grid()->selectionModel()->clearSelection();
        child<QAction>("P_run")->trigger();
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(texts(dialogs.messages), c.messages);
        EXPECT_EQ(rowsOfT(), std::vector<int>{});
        // No case marked the script.
        EXPECT_EQ(readLibrary(master.connection()).front().active, "");
    }
}

// The main window's library: made once, read on each opening, running on the main window's
// target database.
class ScriptLibraryMainWindowTest : public testing_support::MainWindowFixture {};

TEST_F(ScriptLibraryMainWindowTest, OpenedFromTheMainWindow) {
    startWindow();
    // A master database without the library's table: the error is shown, no window.
    EXPECT_EQ(OpenScriptLibrary(*window), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);

    master.run(kMasterLibraryDdl);
    addScript(master.connection(), kGood, "print 1");
    dialogs.messages.clear();
    TF_script_library* library = OpenScriptLibrary(*window);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(library->library().rows().recordCount(), 1);
    addScript(master.connection(), kBad, "print 2");
    // A second opening returns the same window and reads the rows again, now two.
    EXPECT_EQ(OpenScriptLibrary(*window), library);
    EXPECT_EQ(library->library().rows().recordCount(), 2);

    // No database connected: the main window asks for one and nothing runs.
    library->findChild<ObjectGrid*>("cxGrid1")->selectRow(0);
    library->findChild<QAction*>("P_run")->trigger();
    // With no database connected the main window's prompt is the only box, and nothing runs.
    EXPECT_EQ(texts(dialogs.messages),
              std::vector<QString>{QStringLiteral("请选择要运行的数据库!")});
}

// The library through the main window as the user reaches it: the tree's "脚本库", the object
// grid and its popup, with two connected databases to choose from.
class LibraryInMainWindowTest : public testing_support::MainWindowFixture {
protected:
    TempDatabase first{kTargetDdl};
    TempDatabase second{kTargetDdl};

    void SetUp() override {
        StartInterpreter();
        // Set right after StartInterpreter, before anything else in SetUp can fail.
        m_interpreterStarted = true;
        master.run(kMasterLibraryDdl);
        addScript(master.connection(), "/lib/create.sql",
                  "create procedure fill as\ninsert into t values (1)");
        addScript(master.connection(), "/lib/prints.sql", "print '你好'\ninsert into t values (5)");
        // Two databases registered with the same DDL and both double-clicked in the tree, so
        // either can be chosen as target.
        registerDatabase("", "first", first.file(), "", "Y");
        registerDatabase("", "second", second.file(), "", "Y");
        startWindow();
        doubleClick(databaseNode("first"));
        doubleClick(databaseNode("second"));
    }

    ObjectGrid* grid() { return window->findChild<ObjectGrid*>("cxGrid1"); }
    ObjectActions& actions() { return *window->objectTree().objectActions(); }
    void showLibrary() { click(window->objectTree().libraryRoot()); }
    void chooseTarget(const char* name) {
        auto* box = child<QComboBox>("cmb_database");
        // Chosen by the database's displayed name.
        box->setCurrentIndex(box->findText(QString::fromUtf8(name)));
    }
    void selectRow(const QString& name) {
        grid()->clearSelection();
        // Makes the row named name the current and only selected one; the assertion checks exactly
        // one name is selected.
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            if (grid()->model()->index(row, 0).data().toString() == name)
                grid()->selectionModel()->setCurrentIndex(
                    grid()->model()->index(row, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_EQ(grid()->selectedTexts("obj_name").size(), 1u);
    }
    // The popup's item as the user picks it; it must be shown and enabled.
    void pick(const char* name) {
        // The popup is prepared as on opening before the item is looked up, visible and enabled.
        actions().p_objectPopup();
        auto* item = actions().popupMenu()->findChild<QAction*>(name);
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << name;
        item->trigger();
    }
    std::vector<std::string> storedNames(TempDatabase& db) {
        fb::Query query(&db.connection(), "select obj_name from p_object order by obj_name");
        std::vector<std::string> names;
        for (const auto& row : query.open().rows) names.push_back(row.at(0).toText());
        return names;
    }
    int rowsOfT(TempDatabase& db) {
        return std::stoi(fb::Query(&db.connection(), "select count(*) from t").open().rows.at(0).at(0).toText());
    }
};

TEST_F(LibraryInMainWindowTest, ASingleClickShowsTheLibraryWithItsPopup) {
    showLibrary();
    EXPECT_EQ(gridNames(), (QStringList{"/lib/create.sql", "/lib/prints.sql"}));
    EXPECT_EQ(grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("有效"));
    actions().p_objectPopup();
    EXPECT_TRUE(actions().batchMenu()->menuAction()->isVisible());
    EXPECT_TRUE(actions().importAction()->isEnabled());
    // Another category and back: the grid follows the tree.
    click(categoryNode("second", "表"));
    EXPECT_EQ(gridNames(), (QStringList{"P_OBJECT", "T"}));
    showLibrary();
    EXPECT_EQ(gridNames().size(), 2);
    EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();

    // Read again, with a name as long as full paths get: the column shows all of it.
    const std::string longName = "/home/用户/文档/数据库脚本/每月报表/二〇二六年十二月/客户订单汇总统计.sql";
    addScript(master.connection(), longName, "print 1");
    // Selecting the library root again rereads the master, so the long name added after the first
    // reading appears.
    window->objectTree().SelectCategory(window->objectTree().libraryRoot(), true);
    EXPECT_EQ(gridNames().size(), 3);
    // Column 0 is wider than the long name's text.
    EXPECT_GT(grid()->columnWidth(0), grid()->fontMetrics().horizontalAdvance(toQString(longName)));
}

TEST_F(LibraryInMainWindowTest, ImportFromThePopupAddsTheFilesToTheGrid) {
    const std::string folder = freshFolder();
    writeBytes(folder + "/新.sql", "print 1");
    showLibrary();
    QTimer::singleShot(0, [&] {
        // The import's file dialog is the active modal widget when the zero timer fires.
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr);
        files->setDirectory(toQString(folder));
        files->selectFile(QStringLiteral("新.sql"));
        QMetaObject::invokeMethod(files, "accept");
    });
    actions().p_objectPopup();
    ASSERT_TRUE(actions().batchMenu()->menuAction()->isVisible());
    actions().importAction()->trigger();
    EXPECT_TRUE(gridNames().contains(toQString(folder + "/新.sql")));
    // The two seeded scripts and the imported file.
    EXPECT_EQ(readLibrary(master.connection()).size(), 3u);
}

// "运行" runs on the database chosen in the box; prints are shown, the rows are marked.
TEST_F(LibraryInMainWindowTest, RunFromThePopupGoesToTheChosenDatabase) {
    showLibrary();
    chooseTarget("first");
    selectRow("/lib/prints.sql");
    dialogs.buttonAnswers = {DialogButton::Yes};
    actions().p_objectPopup();
    actions().runAction()->trigger();
    // The question, then the prints box for the script run on first.
    EXPECT_EQ(messageTexts(), (std::vector<QString>{QStringLiteral("是否运行所选语句?"),
                                                    QStringLiteral("脚本：/lib/prints.sql\r\n你好")}));
    EXPECT_EQ(rowsOfT(first), 1);
    // Only first got the insert; second is untouched.
    EXPECT_EQ(rowsOfT(second), 0);
    // /lib/prints.sql is last in name order and is marked Y.
    EXPECT_EQ(readLibrary(master.connection()).back().active, "Y");
}

// The library's window runs on the box's choice too, whatever node of the tree is current.
TEST_F(LibraryInMainWindowTest, TheLibraryWindowRunsOnTheChosenDatabase) {
    TF_script_library* library = OpenScriptLibrary(*window);
    ASSERT_NE(library, nullptr);
    // The tree's current node belongs to second while the box chooses first; the run follows the
    // box.
    click(categoryNode("second", "表"));
    chooseTarget("first");
    auto* libraryGrid = library->findChild<ObjectGrid*>("cxGrid1");
    libraryGrid->selectRow(0);
    ASSERT_EQ(library->selectedNames(), std::vector<std::string>{"/lib/create.sql"});
    dialogs.buttonAnswers = {DialogButton::Yes};
    library->findChild<QAction*>("P_run")->trigger();
    // create.sql is stored, not run: fill lands in first's p_object and nowhere else.
    EXPECT_EQ(storedNames(first), std::vector<std::string>{"fill"});
    EXPECT_EQ(storedNames(second), std::vector<std::string>{});
}

// "修改" opens the script in an editor tab as a program; "删除" asks the library's question.
TEST_F(LibraryInMainWindowTest, ModifyOpensTheScriptAndDeleteRemovesTheRow) {
    showLibrary();
    selectRow("/lib/prints.sql");
    // The opened tab holds the script's text, with sql type 1 and type lock 1.
    pick("P_des_obj");
    EditorTab* tab = window->activeEditorTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->editor()->toPlainText().startsWith(QStringLiteral("print '你好'\ninsert")));
    EXPECT_EQ(tab->sqlType(), 1);
    EXPECT_EQ(tab->typeLock(), 1);

    showLibrary();
    selectRow("/lib/prints.sql");
    // The timer's lambda writes what it saw through shared pointers, read after the modal dialog
    // has closed.
    auto seen = std::make_shared<QString>();
    auto onlySqlEnabled = std::make_shared<bool>(true);
    QTimer::singleShot(0, [seen, onlySqlEnabled] {
        auto* dialog = qobject_cast<TF_dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        *seen = dialog->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
        *onlySqlEnabled = dialog->findChild<QCheckBox*>("ck_only_sql")->isEnabled();
        dialog->findChild<QPushButton*>("btn_ok")->click();
    });
    pick("P_delete_obj");
    // The question gives the count and a numbered line per selected script.
    EXPECT_EQ(*seen, QStringLiteral("是否删除所选的 1个脚本?\n\n0001    /lib/prints.sql"));
    EXPECT_FALSE(*onlySqlEnabled);
    EXPECT_EQ(readLibrary(master.connection()).size(), 1u);
    EXPECT_EQ(gridNames(), QStringList{"/lib/create.sql"});
}

// A file imported and opened by "修改", or opened by "打开", shows its lines as they are, is
// captioned by its file's name and saves back to the same bytes.
TEST_F(LibraryInMainWindowTest, AScriptOpensAndSavesBackUnchanged) {
    const struct {
        const char* name;
        std::string bytes;
        QString shown;
    } cases[] = {
        {"lib_a.sql", "print 1\n", "print 1\n"},
        {"lib_b.sql", "print 1\r\nprint 2\r\n", "print 1\nprint 2\n"},
        {"lib_c.sql", "print 1", "print 1"},
        {"lib_d.txt", "print '\xE4\xBD\xA0'\n\n", QStringLiteral("print '你'\n\n")},
    };
    const std::string folder = freshFolder();
    auto* pages = child<QTabWidget>("pg_main");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        const std::string file = folder + "/" + c.name;
        writeBytes(file, c.bytes);
        showLibrary();
        // Imported through the main window's library, then the tree is shown again so the grid
        // lists the new row.
        window->scriptLibrary()->ImportScripts({file});
        ASSERT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
        showLibrary();
        selectRow(toQString(file));
        pick("P_des_obj");
        EditorTab* library = window->activeEditorTab();
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(library->editor()->toPlainText(), c.shown);
        // A tab opened by "修改" is captioned with the file's name and "(0)", one opened from the
        // file without it.
        EXPECT_EQ(pages->tabText(pages->indexOf(library->page())),
                  QString::fromUtf8(c.name) + "(0)");
        ASSERT_TRUE(window->SaveActiveTabTo(toQString(file + ".saved")));
        EXPECT_EQ(readBytes(file + ".saved"), c.bytes);
        EXPECT_TRUE(window->CloseEditorTab(library));

        window->OpenEditorTab("", "", file, 0, 0);
        EditorTab* opened = window->activeEditorTab();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->editor()->toPlainText(), c.shown);
        EXPECT_EQ(pages->tabText(pages->indexOf(opened->page())), QString::fromUtf8(c.name));
        // Yes for the box that saving over the existing file may show.
        dialogs.buttonAnswers = {DialogButton::Yes};
        ASSERT_TRUE(window->SaveActiveTabTo(toQString(file)));
        EXPECT_EQ(readBytes(file), c.bytes);
        EXPECT_TRUE(window->CloseEditorTab(opened));
    }

    // Scripts of one extension are tabs of their own; "修改" again shows the script's tab.
    auto modify = [&](const char* name) {
        showLibrary();
        selectRow(toQString(folder + "/" + name));
        pick("P_des_obj");
        return window->activeEditorTab();
    };
    EditorTab* a = modify("lib_a.sql");
    EditorTab* b = modify("lib_b.sql");
    // Two scripts of one extension get separate tabs, and "修改" of the first again returns its
    // existing tab.
    ASSERT_NE(a, b);
    EXPECT_EQ(pages->tabText(pages->indexOf(b->page())), "lib_b.sql(0)");
    EXPECT_EQ(b->editor()->toPlainText(), "print 1\nprint 2\n");
    EXPECT_EQ(modify("lib_a.sql"), a);
    EXPECT_EQ(pages->tabText(pages->indexOf(a->page())), "lib_a.sql(0)");
}

}  // namespace
