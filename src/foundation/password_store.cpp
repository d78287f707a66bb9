// Enciphering registered passwords with libsodium's secretbox under a per-user key file.
#include "foundation/password_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// The message prefixes are each followed by the key path.
constexpr const char* kKeyUnreadable = "密码密钥文件无法读取:";
constexpr const char* kKeyUncreatable = "密码密钥文件无法创建:";
constexpr const char* kKeyNotAFile = "密码密钥文件不是普通文件:";
constexpr const char* kKeyNotAFileFix = ",请删除它或换成密钥文件本身(不接受符号链接)";
constexpr const char* kKeyOfAnotherUser = "密码密钥文件不属于当前用户:";
constexpr const char* kKeyNotPrivate = "密码密钥文件的权限过宽,只应由当前用户读写:";
constexpr const char* kCannotDecipher = "登陆密码无法解密,请重新输入密码";
// Both toBase64 and fromBase64 use this variant, the standard alphabet with padding. Changing it
// makes values already stored unreadable.
constexpr int kBase64Variant = sodium_base64_VARIANT_ORIGINAL;

void initSodium() {
    // It runs on every loadKey. sodium_init returns 1 when the library is already set up, which is
    // not below 0, so repeated calls pass.
    if (sodium_init() < 0) throw PasswordStoreError("libsodium无法初始化");
}

// Closes the descriptor on every path out.
class FileDescriptor {
public:
    // A failed open's negative descriptor is accepted; the destructor then closes nothing.
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Loops over short reads and retries after EINTR. An end of file or an error before `size` bytes
// gives false.
bool readExactly(int fd, unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    // After the key bytes, one more read must hit end of file. A longer file fails, and so does a
    // read error, which returns -1.
    unsigned char extra;
    return ::read(fd, &extra, 1) == 0;  // a longer file is not a key of ours
}

bool writeExactly(int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 counts as failure, so the loop cannot spin forever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Anyone who can read the key, or swap it, can read every registered password from the
// master database: only a regular file of the user's own, closed to everyone else, is used.
void requirePrivateKeyFile(int fd, const std::string& path) {
    struct stat info {};
    // fstat on the open descriptor checks the very file that will be read, not whatever the path
    // names later.
    if (::fstat(fd, &info) != 0) throw PasswordStoreError(kKeyUnreadable + path);
    if (!S_ISREG(info.st_mode)) throw PasswordStoreError(kKeyNotAFile + path + kKeyNotAFileFix);
    if (info.st_uid != ::geteuid())
        throw PasswordStoreError(kKeyOfAnotherUser + path + ",请执行: chown " +
                                 std::to_string(::geteuid()) + " " + quoted(path));
    // Any group or other bit refuses the key. For example 0640 & 077 is 040, which is refused,
    // while 0600 passes.
    if ((info.st_mode & 077) != 0)
        throw PasswordStoreError(kKeyNotPrivate + path + ",请执行: chmod 600 " + quoted(path));
}

// Not following a link, not waiting on a pipe: what the path names is checked before use.
bool readKey(const std::string& path, Key& key) {
    // O_NOFOLLOW makes a link at the last component fail with ELOOP. O_NONBLOCK lets a FIFO open
    // without waiting, after which the regular-file check rejects it.
    FileDescriptor fd(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        // A file where the folder should be: there is no key, and none can be made.
        if (errno == ENOENT || errno == ENOTDIR) return false;
        if (errno == ELOOP) throw PasswordStoreError(kKeyNotAFile + path + kKeyNotAFileFix);
        throw PasswordStoreError(kKeyUnreadable + path);
    }
    // The ownership and mode are checked before any key byte is read.
    requirePrivateKeyFile(fd.get(), path);
    if (!readExactly(fd.get(), key.data(), key.size()))
        throw PasswordStoreError(kKeyUnreadable + path);
    return true;
}

// O_EXCL: when two processes start at once, one creates the key and the other reads it, so
// both encipher under the same key.
bool createKey(const std::string& path, Key& key) {
    std::error_code error;
    fs::path folder = fs::path(path).parent_path();
    // An existing folder is not an error here; only a failure to make a missing one is.
    fs::create_directories(folder, error);
    if (error) throw PasswordStoreError(kKeyUncreatable + path);
    ::chmod(folder.c_str(), 0700);
    // Mode 0600 is given at creation, so the file is never open to others even for a moment.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        // Another process won the race: false sends loadKey back to read that file.
        if (errno == EEXIST) return false;
        throw PasswordStoreError(kKeyUncreatable + path);
    }
    crypto_secretbox_keygen(key.data());
    // fsync puts the key on disk before any password is enciphered under it. On failure the file
    // is removed so no partial key remains.
    if (!writeExactly(fd.get(), key.data(), key.size()) || ::fsync(fd.get()) != 0) {
        ::unlink(path.c_str());
        throw PasswordStoreError(kKeyUncreatable + path);
    }
    return true;
}

// The steps are read, then create, then read again. The second read covers the process that lost
// the O_EXCL race in createKey.
Key loadKey(bool createWhenMissing) {
    initSodium();
    const std::string path = PasswordKeyPath();
    Key key{};
    if (readKey(path, key)) return key;
    // This is the path DecipherPassword takes, so deciphering never makes a new key.
    if (!createWhenMissing) throw PasswordStoreError(kKeyUnreadable + path);
    if (createKey(path, key)) return key;
    if (readKey(path, key)) return key;
    throw PasswordStoreError(kKeyUnreadable + path);
}

std::string toBase64(const std::vector<unsigned char>& bytes) {
    // The encoded length counts a terminating NUL. For example 3 bytes give 5: four characters and
    // the NUL.
    std::string text(sodium_base64_encoded_len(bytes.size(), kBase64Variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kBase64Variant);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

std::vector<unsigned char> fromBase64(const std::string& text) {
    // This is at least the decoded size. For example 8 characters give 9 bytes, while at most 6
    // decode.
    std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters are ignored. Decoding must also consume the whole text, so trailing junk after
    // valid base64 is refused.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, kBase64Variant) != 0 ||
        end != text.data() + text.size())
        throw PasswordStoreError(kCannotDecipher);
    bytes.resize(length);
    return bytes;
}

}  // namespace

std::string PasswordKeyPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    // An empty XDG_CONFIG_HOME counts as unset. Without HOME the base is "./.config", relative to
    // the working folder.
    if (config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : ".") / ".config";
    }
    return (base / "velmora" / "secret.key").string();
}

bool IsEncipheredPassword(const std::string& stored) {
    return stored.starts_with(kEncipheredPasswordPrefix);
}

std::string EncipherPassword(const std::string& clear) {
    // Returns before loadKey, so an empty password never creates the key file.
    if (clear.empty()) return {};
    const Key key = loadKey(true);
    // The layout is the nonce, then the MAC, then the enciphered bytes, which is what
    // crypto_secretbox_easy writes after the nonce.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   clear.size());
    unsigned char* nonce = box.data();
    // A fresh nonce on every call makes the same password give a different stored text each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(),
                          nonce, key.data());
    return kEncipheredPasswordPrefix + toBase64(box);
}

std::string DecipherPassword(const std::string& stored) {
    // Unprefixed values, including an empty one, come back unchanged.
    if (!IsEncipheredPassword(stored)) return stored;
    const std::vector<unsigned char> box =
        fromBase64(stored.substr(std::char_traits<char>::length(kEncipheredPasswordPrefix)));
    // Anything shorter cannot be a box. The check also keeps the size subtraction for `clear` from
    // wrapping below zero.
    if (box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        throw PasswordStoreError(kCannotDecipher);
    // A missing key cannot open anything: no new key is made for it.
    const Key key = loadKey(false);
    const unsigned char* nonce = box.data();
    const unsigned char* cipher = nonce + crypto_secretbox_NONCEBYTES;
    const std::size_t cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    std::string clear(cipherSize - crypto_secretbox_MACBYTES, '\0');
    // Fails for a wrong key or for any altered byte of the nonce, MAC or cipher.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), cipher,
                                   cipherSize, nonce, key.data()) != 0)
        throw PasswordStoreError(kCannotDecipher);
    return clear;
}
