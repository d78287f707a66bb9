// Program folder, sys.ini and the message table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/globals.h"
#include "foundation/startup.h"
#include "support/temp_database.h"

namespace {

namespace fs = std::filesystem;

// A program folder of its own: bin/, ini/ with the given files.
class ProgramFolder : public ::testing::Test {
protected:
    fs::path root = fs::path(testing_support::runDirectory()) /
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();

    void SetUp() override {
        fs::create_directories(root / "bin");
        fs::create_directories(root / "ini");
        LangStrings().clear();
    }
    void TearDown() override { FreeGlobals(); }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(root / "ini" / name, std::ios::binary) << bytes;
    }
    void start() {
        InitAppPathsFrom((root / "bin" / "velmora").string());
        LoadLanguageTable();
    }
};

TEST_F(ProgramFolder, FolderComesFromTheExecutableNotTheCurrentDirectory) {
    fs::path before = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    start();
    fs::current_path(before);
    EXPECT_EQ(AppDir, root.string() + "/");
    EXPECT_EQ(IniDir, root.string() + "/ini/");
    EXPECT_EQ(MasterDatabasePath(), root.string() + "/db/fb_master.fdb");
}

TEST_F(ProgramFolder, LanguageSectionBecomesTheMessageTable) {
    write("sys.ini", "[SYS]\nlang_nm = en\n");
    write("lang.ini",
          "[ch]\ndatabase_cnt_err=中文\n[EN]\nDATABASE_CNT_ERR = cannot open\nother=x\n"
          "odd line without equals\nempty=\n");
    start();
    EXPECT_EQ(LanguageCode, "en");
    EXPECT_EQ(LangStrings().value("database_cnt_err"), "cannot open");
    EXPECT_EQ(LangStrings().count(), 2);  // the empty value is left out
    EXPECT_FALSE(LangStrings().contains("empty"));
}

// Each key name is read back as a settings file reads it: its first line in the section wins,
// and a name whose first value is empty stays out of the table.
TEST_F(ProgramFolder, ARepeatedKeyKeepsTheValueOfItsFirstLine) {
    write("lang.ini", "[ch]\nA=first\na=second\nB=\nb=later\nC=only\n[CH]\nD=ignored\n");
    start();
    EXPECT_EQ(LangStrings().value("a"), "first");
    EXPECT_FALSE(LangStrings().contains("b"));
    EXPECT_EQ(LangStrings().value("c"), "only");
    EXPECT_FALSE(LangStrings().contains("d"));
    EXPECT_EQ(LangStrings().count(), 2);
}

TEST_F(ProgramFolder, MissingFilesGiveTheDefaults) {
    start();
    EXPECT_EQ(LanguageCode, "ch");
    EXPECT_EQ(LangStrings().count(), 0);
    EXPECT_EQ(LangStrings().value("database_cnt_err"), "");
    EXPECT_EQ(MasterPassword(), "masterkey");
}

TEST_F(ProgramFolder, LangIniInGb18030IsRead) {
    // "主库" in GB18030.
    write("lang.ini", std::string("[ch]\ndatabase_cnt_err=\xD6\xF7\xBF\xE2\n"));
    start();
    EXPECT_EQ(LangStrings().value("database_cnt_err"), "主库");
}

TEST_F(ProgramFolder, MasterPasswordIsASetting) {
    write("sys.ini", "[SYS]\nMASTER_PASSWORD=other\n");
    start();
    EXPECT_EQ(MasterPassword(), "other");
}

TEST(Globals, FixedValuesOfTheRun) {
    EXPECT_EQ(SpidValue, 1);
    EXPECT_GT(ProgramStartTime, 46000.0);  // a date after 2025
    EXPECT_EQ(ProgramFormatSettings.ShortDateFormat, "yyyy-MM-dd");
    EXPECT_EQ(ProgramFormatSettings.DateSeparator, '-');
    EXPECT_EQ(ProgramFormatSettings.LongTimeFormat, "hh:mm:ss.zzz");
}

}  // namespace
