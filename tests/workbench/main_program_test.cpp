// Start-up against a real master database, and its failure box.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/dm_data.h"
#include "foundation/globals.h"
#include "foundation/startup.h"
#include "interpreter/data_rec.h"
#include "interpreter/live_counters.h"
#include "platform/fb/connection.h"
#include "platform/office/hand_made_package.h"
#include "platform/office/workbook.h"
#include "recording_dialogs.h"
#include "support/temp_database.h"
#include "workbench/main_program.h"
#include "workbench/quit_on_signal.h"

namespace {

namespace fs = std::filesystem;

class StartUpTest : public ::testing::Test {
protected:
    fs::path root = fs::path(testing_support::runDirectory()) /
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
    RecordingDialogs dialogs;

    void SetUp() override {
        fs::create_directories(root / "bin");
        fs::create_directories(root / "ini");
        fs::create_directories(root / "db");
        std::ofstream(root / "ini" / "lang.ini") << "[ch]\ndatabase_cnt_err=主库打不开\n";
    }
    void TearDown() override {
        RestoreSignalHandlers();
        FreeDataModule();
        FreeGlobals();
    }
    std::unique_ptr<QMainWindow> start() {
        InitAppPathsFrom((root / "bin" / "velmora").string());
        LoadLanguageTable();
        return StartUp();
    }
};

TEST_F(StartUpTest, OpensTheMasterDatabaseAndCreatesTheMainWindow) {
    fb::createDatabase((root / "db" / "fb_master.fdb").string(), "SYSDBA", "");
    std::unique_ptr<QMainWindow> window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Velmora");
    ASSERT_NE(Dm_Data, nullptr);
    EXPECT_TRUE(Dm_Data->ado_cnt_master.connected());
    EXPECT_EQ(Dm_Data->ado_cnt_master.param("User_Name"), "sysdba");
    EXPECT_TRUE(dialogs.messages.empty());
    window.reset();
    FreeDataModule();
    fb::dropDatabase((root / "db" / "fb_master.fdb").string(), "SYSDBA", "");
}

TEST_F(StartUpTest, MissingMasterDatabaseShowsTheMessageTableText) {
    EXPECT_EQ(start(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const DialogRequest& shown = dialogs.messages[0];
    EXPECT_EQ(shown.type, DialogType::Error);
    EXPECT_EQ(shown.text, QStringLiteral("主库打不开"));
    EXPECT_EQ(shown.buttons, std::vector<DialogButton>{DialogButton::Yes});
}

TEST_F(StartUpTest, UnreadableMasterDatabaseIsReportedTheSameWay) {
    std::ofstream(root / "db" / "fb_master.fdb") << "not a database";
    EXPECT_EQ(start(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("主库打不开"));
}

// Records which handlers SIGTERM and SIGINT have while the error box waits for the user.
class HandlerProbe final : public DialogService {
public:
    using Handler = void (*)(int);
    HandlerProbe() { SetDialogService(this); }
    ~HandlerProbe() override { SetDialogService(nullptr); }
    std::vector<std::pair<Handler, Handler>> seen;

    DialogButton showMessage(const DialogRequest& request) override {
        seen.emplace_back(handlerOf(SIGTERM), handlerOf(SIGINT));
        return request.buttons.front();
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override {
        ADD_FAILURE() << "start-up asks no text";
        return std::nullopt;
    }
    static Handler handlerOf(int signal) {
        struct sigaction action {};
        ::sigaction(signal, nullptr, &action);
        return action.sa_handler;
    }
};

// Firebird's client ignores both signals: a kill while the box waits must still end the run.
TEST_F(StartUpTest, TheErrorBoxWaitsWithTheQuitHandlersInPlace) {
    RestoreSignalHandlers();
    const auto before = HandlerProbe::handlerOf(SIGTERM);
    HandlerProbe probe;
    EXPECT_EQ(start(), nullptr);
    ASSERT_EQ(probe.seen.size(), 1u);
    InstallQuitOnSignals();
    EXPECT_NE(HandlerProbe::handlerOf(SIGTERM), before);
    EXPECT_EQ(probe.seen[0].first, HandlerProbe::handlerOf(SIGTERM));
    EXPECT_EQ(probe.seen[0].second, HandlerProbe::handlerOf(SIGINT));
    RestoreSignalHandlers();
}

// Saves a copy of the workbook into `folder` with files cut at a few kilobytes: what the save
// said, and how many files the folder holds afterwards.
std::string saveUnderAFileSizeLimit(const office::Workbook& book, const fs::path& folder) {
    const rlimit bound{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &bound);
    std::string outcome = "saved";
    try {
        book.saveCopy((folder / "copy.xlsx").string());
    } catch (const office::WorkbookError& e) {
        outcome = e.what();
    }
    const auto left = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    return "[" + outcome + "][" + std::to_string(left) + " left]";
}

using StartUpDeathTest = StartUpTest;

// After the program's start-up, a write of a marked copy past the file-size limit fails with
// the writer's message instead of ending the program, and the hidden file it was writing goes.
TEST_F(StartUpDeathTest, AWritePastTheFileSizeLimitFailsAndLeavesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string source = (root / "source.xlsx").string();
    office_test::writeZip(source, office_test::handMadeParts(false));
    office::Workbook book = office::Workbook::open(source);
    for (int row = 2; row <= 3000; ++row)
        book.markCell(0, row, 1, "行:" + std::to_string(row) + ":失败 " + std::to_string(row * 7919));
    const fs::path folder = root / "copies";
    fs::create_directories(folder);
    EXPECT_EXIT(
        {
            fb::createDatabase((root / "db" / "fb_master.fdb").string(), "SYSDBA", "");
            const std::unique_ptr<QMainWindow> window = start();
            const std::string started = window ? "[started]" : "[no window]";
            std::fputs((started + saveUnderAFileSizeLimit(book, folder)).c_str(), stderr);
            // The child is a process of its own, with a run folder of its own that no
            // destructor removes on this way out.
            std::error_code ignored;
            fs::remove_all(testing_support::runDirectory(), ignored);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        "\\[started\\]\\[文件写入失败:.*/copies/copy\\.xlsx\\]\\[0 left\\]");
}

TEST_F(StartUpTest, MissingLangIniGivesAnEmptyText) {
    fs::remove(root / "ini" / "lang.ini");
    EXPECT_EQ(start(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString());
}

}  // namespace

namespace {

TEST(ReportLiveInterpreterRecords, ShowsOnlyRecordsThatWereNeverFreed) {
    RecordingDialogs dialogs;
    TLiveCounters saved = LiveCounters;
    LiveCounters = TLiveCounters{};
    NewData();  // freed by the report itself
    ReportLiveInterpreterRecords();
    EXPECT_TRUE(dialogs.messages.empty());

    LiveCounters.var = 1;  // a leaked variable
    ReportLiveInterpreterRecords();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("var:1\r\n"));
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].buttons, std::vector<DialogButton>{DialogButton::Ok});
    LiveCounters = saved;
}

}  // namespace
