// UTF-8 checks and conversions, and the GB18030 fallback.
#include "platform/rtl/text_codec.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

const Utf8Case kUtf8Cases[] = {
    {"empty", "", true},
    {"ascii", "select 1", true},
    {"chinese", "中文字段", true},
    {"two-byte", "caf\xC3\xA9", true},
    {"four-byte", "\xF0\x9F\x98\x80", true},
    {"highest code point", "\xF4\x8F\xBF\xBF", true},
    {"lone continuation", "a\x80z", false},
    {"overlong slash", "\xC0\xAF", false},
    {"overlong three-byte", "\xE0\x80\xAF", false},
    {"surrogate", "\xED\xA0\x80", false},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false},
    {"cut off at end", "\xE4\xB8", false},
    {"lead then ascii", "\xE4z", false},
    {"gb18030 bytes", "\xD6\xD0\xCE\xC4", false},
    {"byte FF", "\xFF", false},
};

TEST(TextCodec, IsValidUtf8) {
    for (const Utf8Case& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::isValidUtf8(c.bytes), c.valid);
    }
}

struct Gb18030Case {
    const char* name;
    std::string gb;
    std::string utf8;
};

const Gb18030Case kGb18030Cases[] = {
    {"empty", "", ""},
    {"ascii", "abc=1", "abc=1"},
    {"two-byte", "\xD6\xD0\xCE\xC4", "中文"},
    {"mixed", "a\xD6\xD0z", "a中z"},
    {"euro", "\xA2\xE3", "€"},
    {"four-byte yen", "\x81\x30\x84\x36", "¥"},
    {"four-byte outside BMP", "\x90\x30\x81\x30", "\xF0\x90\x80\x80"},
    {"invalid byte", "a\xFFz", "a\xEF\xBF\xBDz"},
    {"lead byte cut off at end", "a\xD6", "a\xEF\xBF\xBD"},
    {"conversion goes on after a bad byte", "\xFF\xD6\xD0", "\xEF\xBF\xBD中"},
};

TEST(TextCodec, Gb18030ToUtf8) {
    for (const Gb18030Case& c : kGb18030Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::gb18030ToUtf8(c.gb), c.utf8);
    }
}

TEST(TextCodec, Gb18030ToUtf8LongTextCrossesBufferSize) {
    std::string gb;
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        gb += "\xD6\xD0x";
        utf8 += "中x";
    }
    EXPECT_EQ(rtl::gb18030ToUtf8(gb), utf8);
}

struct DecodeFileCase {
    const char* name;
    std::string bytes;
    std::string text;
};

const DecodeFileCase kDecodeFileCases[] = {
    {"empty", "", ""},
    {"bom only", "\xEF\xBB\xBF", ""},
    {"utf-8 with bom", "\xEF\xBB\xBF[连接]\nname=值\n", "[连接]\nname=值\n"},
    {"utf-8 without bom", "[连接]\nname=值\n", "[连接]\nname=值\n"},
    {"gb18030", "[\xC1\xAC\xBD\xD3]\nname=\xD6\xB5\n", "[连接]\nname=值\n"},
    {"bom not at start is kept", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
};

TEST(TextCodec, DecodeTextFile) {
    for (const DecodeFileCase& c : kDecodeFileCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::decodeTextFile(c.bytes), c.text);
    }
}

struct U32Case {
    const char* name;
    std::string utf8;
    std::u32string u32;
};

const U32Case kRoundTripCases[] = {
    {"empty", "", U""},
    {"ascii", "abc", U"abc"},
    {"chinese", "中文", U"中文"},
    {"all lengths", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", U"a\u00E9\u4E2D\U0001F600"},
};

TEST(TextCodec, Utf8AndU32RoundTrip) {
    for (const U32Case& c : kRoundTripCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::utf8ToU32(c.utf8), c.u32);
        EXPECT_EQ(rtl::u32ToUtf8(c.u32), c.utf8);
        EXPECT_EQ(rtl::utf8Length(c.utf8), c.u32.size());
    }
}

const U32Case kInvalidUtf8Cases[] = {
    {"lone continuation", "a\x80z", U"a\uFFFDz"},
    {"each bad byte is one character", "\xE4\xB8z", U"\uFFFD\uFFFDz"},
    {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
    {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"cut off at end", "中\xE6", U"中\uFFFD"},
};

TEST(TextCodec, InvalidUtf8DecodesToReplacementPerByte) {
    for (const U32Case& c : kInvalidUtf8Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::utf8ToU32(c.utf8), c.u32);
        EXPECT_EQ(rtl::utf8Length(c.utf8), c.u32.size());
    }
}

// Lengths are counted eight ASCII bytes at a time: characters of every kind at every place
// around those steps count as the conversion counts them.
TEST(TextCodec, Utf8LengthCountsAsTheConversionAtEveryPlace) {
    for (const char* piece : {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\x80", "\xE4\xB8"}) {
        for (std::size_t before = 0; before <= 17; ++before) {
            for (std::size_t after : {0, 1, 7, 8, 9}) {
                const std::string text = std::string(before, 'a') + piece + std::string(after, 'z');
                SCOPED_TRACE(testing::Message() << before << " + piece + " << after);
                EXPECT_EQ(rtl::utf8Length(text), rtl::utf8ToU32(text).size());
            }
        }
    }
    EXPECT_EQ(rtl::utf8Length(std::string(100000, 'x')), 100000u);
}

TEST(TextCodec, U32ToUtf8ReplacesImpossibleCodePoints) {
    const std::u32string text{U'a', static_cast<char32_t>(0xD800), static_cast<char32_t>(0x110000),
                              U'z'};
    EXPECT_EQ(rtl::u32ToUtf8(text), "a\xEF\xBF\xBD\xEF\xBF\xBDz");
}

struct OffsetCase {
    std::string text;
    std::size_t chars;
    std::size_t offset;
};

const OffsetCase kOffsetCases[] = {
    {"", 0, 0},      {"", 3, 0},      {"abc", 0, 0},   {"abc", 2, 2},    {"abc", 9, 3},
    {"中文a", 1, 3}, {"中文a", 2, 6}, {"中文a", 3, 7}, {"a\x80z", 2, 2}, {"\xE4\xB8z", 1, 1},
};

TEST(TextCodec, Utf8Offset) {
    for (const OffsetCase& c : kOffsetCases) {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.chars));
        EXPECT_EQ(rtl::utf8Offset(c.text, c.chars), c.offset);
    }
}

}  // namespace
