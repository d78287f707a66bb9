// The keyed cipher stream: bytes as they are without a key, the key added on writing and
// taken off on reading, restarting with every call, and enciphered bytes loaded directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/security_stream.h"

namespace {

std::string readInCalls(Tsecurity_stream& stream, const std::vector<std::size_t>& sizes) {
    std::string out;
    for (std::size_t size : sizes) {
        std::string part(size, '\0');
        part.resize(stream.Read(part.data(), size));
        out += part;
    }
    return out;
}

struct StreamCase {
    const char* name;
    std::string key;
    std::string written;
    std::vector<std::size_t> reads;
    bool readsBack;
};

const StreamCase kCases[] = {
    {"no key: stored as it is", "", "abcd", {3, 1}, true},
    {"read back in one call", "k7", "abcd", {4}, true},
    {"read in calls of the key's length", "k7", "abcdef", {2, 2, 2}, true},
    {"a last short call is fine", "k7", "abcde", {4, 1}, true},
    {"a call of 3 then 1 restarts the key", "k7", "abcd", {3, 1}, false},
    {"bytes that wrap past 255", "\xF0\xF0", "\x20\xFF\x00\x10", {4}, true},
    {"reading past the end gives what there is", "xyz", "ab", {10}, true},
};

TEST(Tsecurity_stream, ReadsBackWhatWasWritten) {
    for (const StreamCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Tsecurity_stream stream;
        stream.key = c.key;
        EXPECT_EQ(stream.Write(c.written.data(), c.written.size()), c.written.size());
        EXPECT_EQ(stream.Size(), c.written.size());
        EXPECT_EQ(stream.Memory() == c.written, c.key.empty());
        stream.Seek(0);
        const std::string read = readInCalls(stream, c.reads);
        EXPECT_EQ(read.size(), c.written.size());
        EXPECT_EQ(read == c.written, c.readsBack);
    }
}

TEST(Tsecurity_stream, AddsTheKeyModulo256) {
    Tsecurity_stream stream;
    stream.key = std::string("\x01\xFF", 2);
    const std::string in("\x10\x10\xFF\x01", 4);
    stream.Write(in.data(), in.size());
    EXPECT_EQ(stream.Memory(), std::string("\x11\x0F\x00\x00", 4));
}

// Loaded bytes are taken as enciphered: reading deciphers them.
TEST(Tsecurity_stream, LoadedBytesAreDecipheredOnReading) {
    Tsecurity_stream writer;
    writer.key = "secret-key";
    const std::string plain = "图片的字节 \x89PNG\r\n";
    writer.Write(plain.data(), plain.size());

    Tsecurity_stream reader;
    reader.key = "secret-key";
    reader.LoadFromBytes(writer.Memory());
    EXPECT_EQ(reader.ReadAll(), plain);
    reader.Clear();
    EXPECT_EQ(reader.Size(), 0u);
    EXPECT_EQ(reader.ReadAll(), "");
}

}  // namespace
