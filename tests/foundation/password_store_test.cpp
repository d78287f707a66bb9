// Enciphered passwords: round trips, the stored form, legacy clear values, the key file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/password_store.h"
#include "support/scoped_key_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedKeyFolder;

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string thrownText(const std::string& stored) {
    try {
        DecipherPassword(stored);
    } catch (const PasswordStoreError& e) {
        return e.what();
    }
    return "(no error)";
}

constexpr const char* kCannotDecipher = "登陆密码无法解密,请重新输入密码";

class PasswordStore : public ::testing::Test {
protected:
    ScopedKeyFolder keys;
};

TEST_F(PasswordStore, EnciphersAndDeciphersBack) {
    const std::string passwords[] = {
        "masterkey",
        "密码",
        "enc1:looks enciphered",
        "with blanks and : colons ",
        std::string(146, 'x'),  // the longest that fits the master table's 255 characters
        std::string("nul\0inside", 10),
    };
    for (const std::string& clear : passwords) {
        SCOPED_TRACE(clear);
        const std::string stored = EncipherPassword(clear);
        EXPECT_TRUE(stored.starts_with("enc1:")) << stored;
        EXPECT_TRUE(IsEncipheredPassword(stored));
        EXPECT_EQ(stored.find(clear), std::string::npos) << "the clear text shows through";
        EXPECT_LE(stored.size(), 255u);
        EXPECT_EQ(DecipherPassword(stored), clear);
    }
}

TEST_F(PasswordStore, EveryEncipheringUsesAFreshNonce) {
    const std::string first = EncipherPassword("masterkey");
    const std::string second = EncipherPassword("masterkey");
    EXPECT_NE(first, second);
    EXPECT_EQ(DecipherPassword(first), DecipherPassword(second));
}

TEST_F(PasswordStore, EmptyPasswordStaysEmptyAndMakesNoKey) {
    EXPECT_EQ(EncipherPassword(""), "");
    EXPECT_EQ(DecipherPassword(""), "");
    EXPECT_FALSE(fs::exists(keys.keyFile()));
}

TEST_F(PasswordStore, ValuesWithoutThePrefixAreLegacyClearPasswords) {
    const std::string legacy[] = {"masterkey", "ENC1:upper-case prefix", "enc2:other", "enc1",
                                  " enc1:leading blank"};
    for (const std::string& stored : legacy) {
        SCOPED_TRACE(stored);
        EXPECT_FALSE(IsEncipheredPassword(stored));
        EXPECT_EQ(DecipherPassword(stored), stored);
    }
    EXPECT_FALSE(fs::exists(keys.keyFile())) << "reading a clear password needs no key";
}

TEST_F(PasswordStore, KeyFileIsMadeOnFirstUseReadableOnlyByItsOwner) {
    EXPECT_EQ(PasswordKeyPath(), keys.keyFile().string());
    ASSERT_FALSE(fs::exists(keys.keyFile()));
    const std::string stored = EncipherPassword("masterkey");
    ASSERT_TRUE(fs::exists(keys.keyFile()));
    EXPECT_EQ(modeOf(keys.keyFile()), 0600u);
    EXPECT_EQ(modeOf(keys.keyFile().parent_path()), 0700u);
    const std::string key = fileBytes(keys.keyFile());
    EXPECT_EQ(key.size(), 32u);

    EncipherPassword("again");
    EXPECT_EQ(fileBytes(keys.keyFile()), key) << "an existing key is kept";
    EXPECT_EQ(DecipherPassword(stored), "masterkey");
}

TEST_F(PasswordStore, KeyPathFallsBackToHomeConfig) {
    const char* home = std::getenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    const std::string expected = (fs::path(home ? home : ".") / ".config/velmora/secret.key");
    EXPECT_EQ(PasswordKeyPath(), expected);
}

TEST_F(PasswordStore, ValuesThatDoNotDecipherAreRefused) {
    const std::string stored = EncipherPassword("masterkey");
    std::string tampered = stored;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string stored;
    };
    const Case cases[] = {
        {"changed cipher text", tampered},
        {"not base64", "enc1:%%%%"},
        {"trailing garbage", stored + "!"},
        {"shorter than nonce and tag", "enc1:AAAA"},
        {"nothing after the prefix", "enc1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(thrownText(c.stored), kCannotDecipher);
    }
}

TEST_F(PasswordStore, AnotherKeyCannotDecipher) {
    const std::string stored = EncipherPassword("masterkey");
    fs::remove(keys.keyFile());
    EncipherPassword("made with a new key");
    EXPECT_EQ(thrownText(stored), kCannotDecipher);
}

TEST_F(PasswordStore, MissingOrDamagedKeyIsNamedInTheError) {
    const std::string stored = EncipherPassword("masterkey");
    fs::remove(keys.keyFile());
    EXPECT_EQ(thrownText(stored), "密码密钥文件无法读取:" + keys.keyFile().string());
    EXPECT_FALSE(fs::exists(keys.keyFile())) << "deciphering does not invent a key";

    std::ofstream(keys.keyFile(), std::ios::binary) << "too short";
    fs::permissions(keys.keyFile(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(thrownText(stored), "密码密钥文件无法读取:" + keys.keyFile().string());
    try {
        EncipherPassword("x");
        ADD_FAILURE() << "a damaged key was used";
    } catch (const PasswordStoreError& e) {
        EXPECT_EQ(std::string(e.what()), "密码密钥文件无法读取:" + keys.keyFile().string());
    }
}

std::string encipherError() {
    try {
        EncipherPassword("masterkey");
    } catch (const PasswordStoreError& e) {
        return e.what();
    }
    return "(no error)";
}

// Whoever can read the key, or put another in its place, can read every registered password:
// a key is used only as a regular file of the user's own that no one else may read or write.
// Each case turns a good key into a bad one; the bad one is refused and left as it is.
class RefusedKeyFile : public PasswordStore {
protected:
    std::string stored;
    std::string path;

    void SetUp() override {
        stored = EncipherPassword("masterkey");
        path = keys.keyFile().string();
    }
    void expectRefused(const std::string& message) {
        EXPECT_EQ(encipherError(), message);
        EXPECT_EQ(thrownText(stored), message);
    }
    std::string chmodAdvice() const {
        return "密码密钥文件的权限过宽,只应由当前用户读写:" + path + ",请执行: chmod 600 '" + path +
               "'";
    }
    std::string notAFile() const {
        return "密码密钥文件不是普通文件:" + path + ",请删除它或换成密钥文件本身(不接受符号链接)";
    }
};

TEST_F(RefusedKeyFile, ReadableOrWritableByOthers) {
    const std::string key = fileBytes(keys.keyFile());
    for (unsigned mode : {0644u, 0640u, 0604u, 0620u, 0602u, 0700u | 0001u}) {
        SCOPED_TRACE(mode);
        fs::permissions(keys.keyFile(), static_cast<fs::perms>(mode));
        expectRefused(chmodAdvice());
        EXPECT_EQ(modeOf(keys.keyFile()), mode) << "the key's mode is the user's to change";
    }
    fs::permissions(keys.keyFile(), static_cast<fs::perms>(0400));
    EXPECT_EQ(DecipherPassword(stored), "masterkey") << "read-only for its owner is private";
    EXPECT_EQ(fileBytes(keys.keyFile()), key);
}

TEST_F(RefusedKeyFile, ALinkToAKeyElsewhere) {
    const fs::path elsewhere = keys.folder() / "elsewhere.key";
    fs::rename(keys.keyFile(), elsewhere);
    fs::create_symlink(elsewhere, keys.keyFile());
    expectRefused(notAFile());
    EXPECT_TRUE(fs::is_symlink(keys.keyFile()));
}

// A reader that waited for a writer would hang start-up; one that read whatever comes through
// would take the pipe's bytes for a key. The test holds a writer with a key's worth of bytes,
// so neither fault can hang it.
TEST_F(RefusedKeyFile, APipe) {
    fs::remove(keys.keyFile());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string bytes(32, 'k');
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), 32);
    EXPECT_EQ(encipherError(), notAFile());
    ::close(writer);
    EXPECT_TRUE(fs::is_fifo(keys.keyFile()));
}

TEST_F(RefusedKeyFile, AFolder) {
    fs::remove(keys.keyFile());
    fs::create_directory(keys.keyFile());
    expectRefused(notAFile());
}

TEST_F(RefusedKeyFile, AnotherUsersFile) {
    if (::chown(path.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "only root can give a file away";
    expectRefused("密码密钥文件不属于当前用户:" + path + ",请执行: chown " +
                  std::to_string(::geteuid()) + " '" + path + "'");
}

TEST_F(PasswordStore, AFileWhereTheKeyFolderShouldBeMeansNoKeyCanBeMade) {
    std::ofstream(keys.folder() / "velmora") << "not a folder";
    EXPECT_EQ(encipherError(), "密码密钥文件无法创建:" + keys.keyFile().string());
    EXPECT_EQ(fileBytes(keys.folder() / "velmora"), "not a folder");
}

}  // namespace
