// The hex-text cipher: the decoding rule with its seed, key and 255 wrap, texts that are too
// short, of odd length or not hexadecimal, and the encoder's round trip.
#include <gtest/gtest.h>

#include <string>

#include "foundation/hex_text_cipher.h"

namespace {

std::string pair(int value) {
    const char digits[] = "0123456789abcdef";
    return {digits[value >> 4], digits[value & 15]};
}

// With the key "\x00" the XOR leaves each pair as it is, so the steps are plain to see.
const std::string kZeroKey(1, '\0');

struct DecodeCase {
    const char* name;
    std::string text;
    std::string key;
    std::string expected;
};

const DecodeCase kCases[] = {
    {"empty text", "", "", ""},
    {"the seed alone", "4f", "", ""},
    {"one digit", "4", "", ""},
    {"a seed and a single digit", "4f1", "", ""},
    {"one step up", pair(0x40) + pair(0x41), kZeroKey, "\x01"},
    {"equal: 255", pair(0x40) + pair(0x40), kZeroKey, "\xFF"},
    {"one less: 254", pair(0x40) + pair(0x3F), kZeroKey, "\xFE"},
    {"chained to the previous pair", pair(0x10) + pair(0x51) + pair(0x93), kZeroKey, "AB"},
    {"five characters: only the second pair", pair(0x10) + pair(0x51) + "9", kZeroKey, "A"},
    {"upper-case digits", "1051", kZeroKey, "A"},
    // b = pair XOR key byte; the step is b less the previous pair itself, not its b.
    {"the key is XORed, repeating", "002a1d0b", "kq", "ABC"},
    {"a pair that is not hexadecimal", "10G1", kZeroKey, std::string(kHexTextFallback)},
    {"a seed that is not hexadecimal", "x051", kZeroKey, std::string(kHexTextFallback)},
    {"a blank inside", "10 1", kZeroKey, std::string(kHexTextFallback)},
    {"a sign is not a digit", "10-1", kZeroKey, std::string(kHexTextFallback)},
};

TEST(DecodeHexText, FollowsTheChainingRule) {
    for (const DecodeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeHexText(c.text, c.key), c.expected);
    }
}

TEST(DecodeHexText, TheConstantsHaveTheirLengths) {
    EXPECT_EQ(kHexTextDefaultKey.size(), 25u);
    EXPECT_EQ(kHexTextFallback.size(), 19u);
}

// Every byte but 0 after every seed, with the default key and with one of our own.
TEST(EncodeHexText, DecodesBackToThePlainText) {
    std::string everyByte;
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
    for (const std::string& key : {std::string(), std::string("支助-key")}) {
        for (int seed = 0; seed < 256; seed += 15) {
            SCOPED_TRACE(seed);
            const std::string text = EncodeHexText(everyByte, static_cast<unsigned char>(seed), key);
            EXPECT_EQ(text.size(), 2 + 2 * everyByte.size());
            EXPECT_EQ(DecodeHexText(text, key), everyByte);
        }
    }
    const std::string chinese = "感谢您的支持";
    EXPECT_EQ(DecodeHexText(EncodeHexText(chinese, 0x5A)), chinese);
    EXPECT_NE(DecodeHexText(EncodeHexText(chinese, 0x5A), "other"), chinese);
}

}  // namespace
