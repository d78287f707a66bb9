// Reading UTF-8 by characters: every answer must agree with the UTF-32 conversion the lexer
// counted with before, valid text or not.
#include "interpreter/char_positions.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/text_codec.h"

namespace {

// One input text with its name; the name goes into SCOPED_TRACE so that a failed check names the
// text that broke it.
struct TextCase {
    const char* name;
    std::string text;
};

// Joins count copies of text; a count of 0 or less gives an empty string. For example,
// repeated("abc ", 300) gives a 1200-byte text.
std::string repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Covers valid ASCII, multibyte and four-byte characters, several kinds of malformed bytes, and an
// embedded NUL. The NUL is kept because that string is built with an explicit length of 3.
const TextCase kTexts[] = {
    {"empty", ""},
    {"ASCII", "set @a = 1\r\n"},
    {"Chinese", "中文 x = '字'"},
    {"four-byte characters", "𝄞a𝄞"},
    {"a lone lead byte before ASCII", "a\xC3z"},
    {"a cut sequence", "x\xE4\xB8"},
    {"stray continuation bytes", "\x80\xBFz\x80"},
    {"bytes never in UTF-8", "\xFF\xFEz"},
    {"an overlong form", "\xC0\xAFq"},
    {"a surrogate", "\xED\xA0\x80s"},
    {"a lead byte before a valid character", "\xE4中"},
    {"NUL", std::string("a\0b", 3)},
    {"long mixed text over many strides", repeated("中a\xFF𝄞 ", 300)},
    {"long ASCII text", repeated("abc ", 300)},
};

// rtl::utf8ToU32 and rtl::utf8Offset are the reference here. CharPositions, CharAt, CharBefore,
// CharEnd and SkipChars must give the same answer at every character boundary of each text.
TEST(CharPositionsTest, AgreeWithTheUtf32Conversion) {
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        const std::string_view text = c.text;
        const std::u32string chars = rtl::utf8ToU32(text);
        const CharPositions positions(text);
        ASSERT_EQ(positions.charCount(), chars.size());
        // i runs through chars.size() inclusive, so the end of the text is checked too. There
        // CharAt must answer 0, and CharBefore must give the last character.
        for (std::size_t i = 0; i <= chars.size(); ++i) {
            SCOPED_TRACE(i);
            const std::size_t byte = rtl::utf8Offset(text, i);
            EXPECT_EQ(positions.byteOf(i), byte);
            EXPECT_EQ(positions.indexOf(byte), i);
            EXPECT_EQ(CharAt(text, byte), i < chars.size() ? chars[i] : 0);
            EXPECT_EQ(CharBefore(text, byte), i > 0 ? chars[i - 1] : 0);
            if (i < chars.size()) {
                EXPECT_EQ(CharEnd(text, byte), rtl::utf8Offset(text, i + 1));
            }
            // SkipChars may step past the end. For example, at the last index of "a\xC3z" it must
            // still equal utf8Offset(text, 6).
            EXPECT_EQ(SkipChars(text, byte, 3), rtl::utf8Offset(text, i + 3));
        }
        // An index past the character count maps to the text's byte length.
        EXPECT_EQ(positions.byteOf(chars.size() + 5), text.size());
    }
}

// AppendChars must leave the existing "kept " prefix untouched. The bytes it appends must equal
// the UTF-32 round trip, so malformed input is replaced exactly as that conversion replaces it.
TEST(CharPositionsTest, AppendedTextIsTheUtf32RoundTrip) {
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        std::string out = "kept ";
        AppendChars(out, c.text);
        EXPECT_EQ(out, "kept " + rtl::u32ToUtf8(rtl::utf8ToU32(c.text)));
    }
}

}  // namespace
