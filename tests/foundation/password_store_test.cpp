// Enciphered passwords: round trips, the stored form, legacy clear values, the key file.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
    EXPECT_EQ(thrownText(stored), "密码密钥文件无法读取:" + keys.keyFile().string());
    try {
        EncipherPassword("x");
        ADD_FAILURE() << "a damaged key was used";
    } catch (const PasswordStoreError& e) {
        EXPECT_EQ(std::string(e.what()), "密码密钥文件无法读取:" + keys.keyFile().string());
    }
}

}  // namespace
