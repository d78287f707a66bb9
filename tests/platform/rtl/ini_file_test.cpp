// INI files with the Windows profile rules.
#include "platform/rtl/ini_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Each test gets its own new temporary directory, which TearDown removes with everything in it.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place and creates the directory, which is why it
        // gets the string's writable buffer. The ASSERT ends the test if no directory could be
        // made.
        std::string pattern = (fs::temp_directory_path() / "velmora_ini_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a cleanup failure from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::string pathOf(const char* name) const { return (m_dir / name).string(); }

    // Writing in binary mode puts bytes such as "\r\n" and a BOM on disk unchanged. The temporary
    // stream closes at the end of the statement, so the file is complete before its path is
    // returned. An existing file of the same name is replaced.
    std::string writeFile(const std::string& bytes, const char* name = "test.ini") const {
        const std::string path = pathOf(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The file is read in binary mode so the write tests can compare exact bytes, line endings
    // included.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    fs::path m_dir;
};

// The reads below show how this sample is treated. The key before the first header belongs to no
// section. Lines starting with ';' or '#' are not entries, and neither is a line without '='. Only
// the first "[Main]" (matched case-insensitively) and the first key of each name are used, and a
// value may itself contain '='.
const char* const kSample =
    "; settings of the workbench\n"
    "top=ignored\n"
    "[Main]\n"
    "  Name  =  Velmora  \n"
    "Quoted=\"  padded  \"\n"
    "Half=\"open\n"
    "Empty=\n"
    "\tTabbed\t=\tvalue\t\n"
    "; hidden=1\n"
    "# hidden2=1\n"
    "no equals sign here\n"
    "Dup=first\n"
    "dup=second\n"
    "Path=C:\\a=b\n"
    "[ Other ]\n"
    "Name=other\n"
    "[main]\n"
    "Name=second section\n"
    "Late=only here\n"
    "[连接]\n"
    "服务器=127.0.0.1\n";

// A row whose expected value is "<default>" means the lookup must miss. valueExists is expected to
// be false in exactly those rows.
struct ReadCase {
    const char* name;
    const char* section;
    const char* key;
    const char* expected;
};

// The "Empty" row shows that an empty value still counts as present. The "Late" row misses because
// "main" matches the first "[Main]", which has no such key.
const ReadCase kReadCases[] = {
    {"trimmed value", "Main", "Name", "Velmora"},
    {"names ignore case", "MAIN", "name", "Velmora"},
    {"requested names are trimmed", " Main ", " Name ", "Velmora"},
    {"quotes removed, inner blanks kept", "Main", "Quoted", "  padded  "},
    {"single quote kept", "Main", "Half", "\"open"},
    {"empty value is not the default", "Main", "Empty", ""},
    {"tabs trimmed", "Main", "Tabbed", "value"},
    {"commented key", "Main", "hidden", "<default>"},
    {"hash comment", "Main", "# hidden2", "<default>"},
    {"line without '='", "Main", "no equals sign here", "<default>"},
    {"first key of a name wins", "Main", "DUP", "first"},
    {"value keeps later '='", "Main", "Path", "C:\\a=b"},
    {"section name trimmed", "other", "name", "other"},
    {"first section of a name wins", "main", "Late", "<default>"},
    {"key before any section", "", "top", "<default>"},
    {"missing section", "Nowhere", "Name", "<default>"},
    {"missing key", "Main", "Nothing", "<default>"},
    {"empty key", "Main", "", "<default>"},
    {"utf-8 names", "连接", "服务器", "127.0.0.1"},
};

TEST_F(IniFileTest, ReadString) {
    const rtl::IniFile ini(writeFile(kSample));
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected);
        EXPECT_EQ(ini.valueExists(c.section, c.key), std::string(c.expected) != "<default>");
    }
}

// With no file, every read gives its default or an empty list, and no read creates the file.
TEST_F(IniFileTest, MissingFileGivesDefaults) {
    const rtl::IniFile ini(pathOf("absent.ini"));
    EXPECT_EQ(ini.readString("Main", "Name", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("Main", "Name", 42), 42);
    EXPECT_TRUE(ini.readSections().empty());
    EXPECT_TRUE(ini.readSection("Main").empty());
    EXPECT_FALSE(ini.sectionExists("Main"));
    EXPECT_FALSE(ini.valueExists("Main", "Name"));
    EXPECT_FALSE(fs::exists(ini.path()));
}

// readSection lists key names in file order as spelled, so both "Dup" and "dup" appear; comments
// and lines without '=' are left out. readSections lists every header trimmed, repeated names
// included.
TEST_F(IniFileTest, ReadSectionAndSections) {
    const rtl::IniFile ini(writeFile(kSample));
    const std::vector<std::string> mainKeys{"Name",   "Quoted", "Half", "Empty",
                                            "Tabbed", "Dup",    "dup",  "Path"};
    EXPECT_EQ(ini.readSection("MAIN"), mainKeys);
    EXPECT_TRUE(ini.readSection("Nowhere").empty());
    const std::vector<std::string> sections{"Main", "Other", "main", "连接"};
    EXPECT_EQ(ini.readSections(), sections);
    EXPECT_TRUE(ini.sectionExists("other"));
    EXPECT_FALSE(ini.sectionExists("Nowhere"));
}

// The one-read form gives what a read per key gives, repeated names included.
TEST_F(IniFileTest, ReadSectionValuesGivesWhatReadingEachKeyGives) {
    const rtl::IniFile ini(writeFile(kSample));
    for (const char* section : {"MAIN", "Other", "连接", "Nowhere", ""}) {
        SCOPED_TRACE(section);
        std::vector<std::pair<std::string, std::string>> keyByKey;
        // Each key is read on its own. A repeated name such as "dup" therefore gets the first
        // value, "first", and the one-read form must match that.
        for (const std::string& key : ini.readSection(section))
            keyByKey.emplace_back(key, ini.readString(section, key, "<default>"));
        EXPECT_EQ(ini.readSectionValues(section), keyByKey);
    }
    const std::vector<std::pair<std::string, std::string>> main{
        {"Name", "Velmora"}, {"Quoted", "  padded  "}, {"Half", "\"open"}, {"Empty", ""},
        {"Tabbed", "value"}, {"Dup", "first"},         {"dup", "first"},   {"Path", "C:\\a=b"}};
    EXPECT_EQ(ini.readSectionValues("main"), main);
}

struct IntegerCase {
    const char* text;
    int expected;
};

// Values are trimmed and lose one pair of surrounding quotes before parsing. "$", "0x" and "0X"
// mark hex, which wraps at 32 bits ("0xFFFFFFFF" gives -1). Decimal text out of the int range, or
// any leftover text, gives the default.
const IntegerCase kIntegerCases[] = {
    {"0", 0},
    {"42", 42},
    {"  42  ", 42},
    {"+7", 7},
    {"-15", -15},
    {"\"12\"", 12},
    {"0x1F", 31},
    {"0XfF", 255},
    {"$10", 16},
    {"-0x10", -16},
    {"0xFFFFFFFF", -1},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"2147483648", -99},
    {"0x100000000", -99},
    {"12abc", -99},
    {"abc", -99},
    {"", -99},
    {"0x", -99},
    {"1 2", -99},
    {"1.5", -99},
    {"- 1", -99},
};

TEST_F(IniFileTest, ReadInteger) {
    for (const IntegerCase& c : kIntegerCases) {
        SCOPED_TRACE(std::string("value '") + c.text + "'");
        // Every case rewrites the same test.ini, so each read sees only that case's one-line file.
        const rtl::IniFile ini(writeFile(std::string("[s]\nk=") + c.text + "\n"));
        EXPECT_EQ(ini.readInteger("s", "k", -99), c.expected);
    }
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// A replaced line keeps the key's spelling and the text before the value, but loses the value's
// trailing blanks. A new key goes after the section's last non-blank line. A new section is
// preceded by a blank line unless the file is empty or already ends with one. The file keeps its
// CRLF endings and its UTF-8 BOM. A file that isn't UTF-8 is written back whole as UTF-8.
const WriteCase kWriteCases[] = {
    {"replace in place keeps other lines", "; c\n[A]\nx=1\n\n; note\nk=old\ny=2\n[B]\nk=b\n", "a",
     "K", "new", "; c\n[A]\nx=1\n\n; note\nk=new\ny=2\n[B]\nk=b\n"},
    {"replace keeps spacing and spelling", "[A]\n  Key = old  \n", "A", "key", "v",
     "[A]\n  Key = v\n"},
    {"replace first of repeated keys", "[A]\nk=1\nk=2\n", "A", "k", "9", "[A]\nk=9\nk=2\n"},
    {"add after last non-blank line", "[A]\nx=1\n; end of A\n\n\n[B]\ny=2\n", "A", "k", "v",
     "[A]\nx=1\n; end of A\nk=v\n\n\n[B]\ny=2\n"},
    {"add to empty section", "[A]\n\n[B]\n", "A", "k", "v", "[A]\nk=v\n\n[B]\n"},
    {"add to first of repeated sections", "[A]\nx=1\n[A]\ny=2\n", "a", "k", "v",
     "[A]\nx=1\nk=v\n[A]\ny=2\n"},
    {"add to last section without final newline", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
    {"odd line counts as an entry", "[A]\nodd line\n", "A", "k", "v", "[A]\nodd line\nk=v\n"},
    {"new section at end after a blank line", "[A]\nx=1\n", "B", "k", "v",
     "[A]\nx=1\n\n[B]\nk=v\n"},
    {"new section after existing blank line", "[A]\nx=1\n\n", "B", "k", "v",
     "[A]\nx=1\n\n[B]\nk=v\n"},
    {"new section into empty file", "", "B", "k", "v", "[B]\nk=v\n"},
    {"commented key is not replaced", "[A]\n;k=1\n", "A", "k", "2", "[A]\n;k=1\nk=2\n"},
    {"names written trimmed", "", " B ", " k ", "v", "[B]\nk=v\n"},
    {"empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
    {"crlf file stays crlf", "[A]\r\nx=1\r\n", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
    {"bom kept", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "2", "\xEF\xBB\xBF[A]\nk=2\n"},
    {"gb18030 file written back as utf-8", "[\xC1\xAC\xBD\xD3]\nk=\xD6\xB5\n", "连接", "k", "新",
     "[连接]\nk=新\n"},
    {"utf-8 value", "[A]\n", "A", "名称", "数据库", "[A]\n名称=数据库\n"},
};

TEST_F(IniFileTest, WriteString) {
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        // Each case writes its before text to the same file, so no case depends on the one before
        // it.
        rtl::IniFile ini(writeFile(c.before));
        ini.writeString(c.section, c.key, c.value);
        EXPECT_EQ(readFile(ini.path()), c.after);
    }
}

// Writing to a missing file creates it. The second writeInteger replaces Count in place, so Count
// appears only once, as 7.
TEST_F(IniFileTest, WriteCreatesMissingFileAndReadsBack) {
    rtl::IniFile ini(pathOf("new.ini"));
    ini.writeString("Main", "Name", "Velmora");
    ini.writeInteger("Main", "Count", -12);
    ini.writeInteger("Main", "Count", 7);
    EXPECT_EQ(readFile(ini.path()), "[Main]\nName=Velmora\nCount=7\n");
    EXPECT_EQ(ini.readString("main", "name", ""), "Velmora");
    EXPECT_EQ(ini.readInteger("MAIN", "COUNT", 0), 7);
}

TEST_F(IniFileTest, ValueWithBlanksReadsBackTrimmed) {
    rtl::IniFile ini(pathOf("blanks.ini"));
    // Blanks around a written value are lost when it is read back. Wrapping the value in quotes
    // keeps them, because reading strips one pair of quotes.
    ini.writeString("A", "k", "  v  ");
    EXPECT_EQ(ini.readString("A", "k", "x"), "v");
    ini.writeString("A", "q", "\"  v  \"");
    EXPECT_EQ(ini.readString("A", "q", "x"), "  v  ");
}

TEST_F(IniFileTest, WriteFailureThrowsRuntimeError) {
    // The parent folder doesn't exist, so the write cannot create the file and must throw.
    rtl::IniFile ini(pathOf("missing-folder/test.ini"));
    try {
        ini.writeString("A", "k", "v");
        FAIL() << "no exception";
    } catch (const rtl::IniWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini.path());
    }
    // Callers catch it as the common base of the program's errors.
    EXPECT_THROW(ini.writeInteger("A", "k", 1), std::runtime_error);
    // A failed write leaves no file behind.
    EXPECT_FALSE(fs::exists(ini.path()));
}

TEST_F(IniFileTest, EachReadSeesTheCurrentFile) {
    // The same IniFile sees a change made behind its back, so reads go to the file rather than to
    // a copy held in memory.
    const rtl::IniFile ini(writeFile("[A]\nk=1\n"));
    EXPECT_EQ(ini.readString("A", "k", ""), "1");
    writeFile("[A]\nk=2\n");
    EXPECT_EQ(ini.readString("A", "k", ""), "2");
}

}  // namespace
