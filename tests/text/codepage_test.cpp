// Conversions between UTF-16 and the process's ANSI code page, both ways: one table of rows, each a
// code page, a text and its bytes, and every character of the single-byte pages against iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/com/last_error.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"

namespace {

// Each test sets the process's code page as it needs; the one before is put back after it.
class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { SetACP(saved_); }
    UINT saved_ = GetACP();
};
using CodePageTable = CodePageTest;

// Which ways a row holds: the text gives the bytes (ToAnsi), the bytes give the text (FromAnsi).
enum Ways { kToAnsi = 1, kFromAnsi = 2, kBothWays = kToAnsi | kFromAnsi };

struct Row {
    const char* name;
    UINT codePage;
    std::u16string wide;  // from the bytes: U+FFFD for each byte sequence that does not decode
    std::string bytes;    // from the text: the default character "?" for each one the page cannot hold
    Ways ways;
    bool unmapped;        // the text holds a character the page cannot hold
};

const Row kRows[] = {
    {"empty", 1252, u"", "", kBothWays, false},
    {"ascii", 1252, u"abc", "abc", kBothWays, false},
    {"plain ASCII and digits", 1252, u"Plain ASCII 0-9", "Plain ASCII 0-9", kBothWays, false},
    {"plain", 1252, u"Plain", "Plain", kBothWays, false},
    {"latin letter", 1252, u"\u00E9", "\xE9", kBothWays, false},
    {"latin letters", 1252, u"\u00E9\u00FC\u00DF\u00FF", "\xE9\xFC\xDF\xFF", kBothWays, false},
    {"euro sign", 1252, u"\u20AC", "\x80", kBothWays, false},
    {"euro, quotes, trade mark, ligature", 1252, u"\u20AC\u201C\u201D\u2122\u0152", "\x80\x93\x94\x99\x8C",
     kBothWays, false},
    {"euro, quotes and latin letters", 1252, u"\u20AC\u201C\u201D\u00E9\u00FF", "\x80\x93\x94\xE9\xFF", kBothWays,
     false},
    {"every high byte of 1252", 1252, u"\u20AC\u0178\u00A0\u00FF", "\x80\x9F\xA0\xFF", kBothWays, false},
    // The five bytes that 1252 leaves undefined stand for the C1 controls of the same value.
    {"undefined bytes of 1252", 1252, u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D", kBothWays, false},
    {"control characters and NUL", 1252, std::u16string(u"\x01\x1F\x7F\0z", 5), std::string("\x01\x1F\x7F\0z", 5),
     kBothWays, false},
    {"Latin Extended-A beyond the page", 1252, u"a\u0100b", "a?b", kToAnsi, true},
    {"CJK", 1252, u"\u4E00", "?", kToAnsi, true},
    {"pair outside the page: one default character", 1252, u"a\U0001F600b", "a?b", kToAnsi, true},
    {"another pair outside the page", 1252, u"x\U0001F600y", "x?y", kToAnsi, true},
    {"lone high surrogate, then a letter", 1252, u"a\xD800" u"b", "a?b", kToAnsi, true},
    {"lone high surrogate keeps what follows", 1252, std::u16string(u"\xD800") + u"A", "?A", kToAnsi, true},
    {"lone high surrogate at the end", 1252, u"a\xD800", "a?", kToAnsi, true},
    {"lone low surrogate", 1252, u"\xDC00" u"b", "?b", kToAnsi, true},
    {"lone low surrogate at the end", 1252, std::u16string(u"A") + u"\xDC00", "A?", kToAnsi, true},
    {"replacement character", 1252, u"\uFFFD", "?", kToAnsi, true},
    {"Greek under 1253", 1253, u"\u03B1\u0386", "\xE1\xA2", kBothWays, false},
    {"byte 1253 leaves undefined", 1253, u"a\uFFFD" u"b", "a\xAA" "b", kFromAnsi, false},
    {"Cyrillic under 1251, Latin outside it", 1251, u"\u0416\u00E9", "\xC6?", kToAnsi, true},
    {"double-byte code page", 932, u"\u65E5\u672Ca", "\x93\xFA\x96\x7B" "a", kBothWays, false},
    {"ASCII, hiragana, katakana (two bytes)", 932, u"A\u3042\u30A2", "A\x82\xA0\x83\x41", kBothWays, false},
    {"half-width katakana (one byte)", 932, u"\uFF71", "\xB1", kBothWays, false},
    {"one byte and two byte characters", 932, u"A\u3042\u30A2\uFF71", "A\x82\xA0\x83\x41\xB1", kBothWays, false},
    {"latin letter outside 932", 932, u"\u00E9", "?", kToAnsi, true},
    {"broken pair under 932", 932, u"\xD800\u65E5", "?\x93\xFA", kToAnsi, true},
    {"lead byte 93 without its trail", 932, u"a\uFFFD", "a\x93", kFromAnsi, false},
    {"lead byte 82 without its trail", 932, u"a\uFFFD", "a\x82", kFromAnsi, false},
    {"UTF-8 page", 65001, u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80", kBothWays, false},
    {"UTF-8 page, lone surrogate", 65001, u"a\xDC00", "a?", kToAnsi, true},
    {"UTF-8 page, broken sequence", 65001, u"\uFFFD" "a\uFFFD\uFFFD", "\xC3" "a\xE2\x82", kFromAnsi, false},
};

// Rows where a conversion of our own could part from iconv's: broken UTF-16, bytes a page leaves
// undefined, broken UTF-8, and every kind of character under single-byte pages, a double-byte and
// the UTF-8 page. The strict form gives the same bytes, or refuses with 1113 and nothing half done.
TEST_F(CodePageTable, EveryRowConvertsTheWaysItStates) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(std::string(r.name) + " (" + std::to_string(r.codePage) + ")");
        ASSERT_TRUE(SetACP(r.codePage));
        if (r.ways & kToAnsi) {
            bool unmapped = !r.unmapped;
            EXPECT_EQ(text::ToAnsi(r.wide, &unmapped), r.bytes);
            EXPECT_EQ(unmapped, r.unmapped);

            std::string strict = "left over";
            SetLastError(0);
            EXPECT_EQ(text::ToAnsiStrict(r.wide, &strict), !r.unmapped);
            EXPECT_EQ(strict, r.unmapped ? "" : r.bytes);
            EXPECT_EQ(GetLastError(), r.unmapped ? ERROR_NO_UNICODE_TRANSLATION : 0u);
        }
        if (r.ways & kFromAnsi) {
            EXPECT_EQ(text::FromAnsi(r.bytes), r.wide);
        }
    }
}

TEST_F(CodePageTest, WhatTheCodePageCannotHoldBecomesItsDefaultCharacter) {
    ASSERT_TRUE(SetACP(1252));
    bool unmappable = false;
    EXPECT_EQ(text::ToAnsi(u"a\u65E5\u0080b", &unmappable), "a??b");  // U+0080 is not the euro's byte
    EXPECT_TRUE(unmappable);
    std::string out = "x";
    EXPECT_FALSE(text::ToAnsiStrict(u"\u65E5", &out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

// The single-byte pages are converted through tables of our own: every character of the BMP and
// every byte must come out as iconv itself converts them, but for the five bytes 1252 leaves
// undefined, which iconv refuses (the table's row says what they become).
TEST_F(CodePageTest, SingleBytePagesAgreeWithIconvOnEveryCharacter) {
    for (UINT codePage : {1250u, 1251u, 1252u, 1253u, 1254u, 1256u, 1257u, 437u, 850u, 866u}) {
        ASSERT_TRUE(SetACP(codePage)) << codePage;
        const auto undefinedIn1252 = [codePage](unsigned value) {
            return codePage == 1252 && (value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D);
        };
        const std::string name = "CP" + std::to_string(codePage);
        iconv_t toAnsi = iconv_open(name.c_str(), "UTF-16LE");
        iconv_t toWide = iconv_open("UTF-16LE", name.c_str());
        ASSERT_NE(toAnsi, reinterpret_cast<iconv_t>(-1));
        int differences = 0;
        for (unsigned unit = 1; unit < 0x10000 && differences < 5; ++unit) {
            if ((unit >= 0xD800 && unit <= 0xDFFF) || undefinedIn1252(unit)) continue;
            char16_t in[1] = {static_cast<char16_t>(unit)};
            char buffer[8];
            char* inPtr = reinterpret_cast<char*>(in);
            char* outPtr = buffer;
            size_t inLeft = 2, outLeft = sizeof buffer;
            const bool maps = iconv(toAnsi, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
            iconv(toAnsi, nullptr, nullptr, nullptr, nullptr);
            const std::string expected = maps ? std::string(buffer, outPtr - buffer) : "?";
            if (text::ToAnsi(std::u16string(1, in[0])) != expected) {
                ++differences;
                ADD_FAILURE() << name << " U+" << std::hex << unit;
            }
        }
        for (unsigned byte = 0; byte < 256; ++byte) {
            if (undefinedIn1252(byte)) continue;
            char in[1] = {static_cast<char>(byte)};
            char16_t out[2] = {};
            char* inPtr = in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            const bool maps = iconv(toWide, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
            iconv(toWide, nullptr, nullptr, nullptr, nullptr);
            EXPECT_EQ(text::FromAnsi(std::string(1, in[0])), maps ? std::u16string(1, out[0]) : u"\uFFFD")
                << name << " byte " << byte;
        }
        iconv_close(toAnsi);
        iconv_close(toWide);
    }
}

TEST_F(CodePageTable, UnknownCodePageIsRefusedAndTheOldOneKept) {
    ASSERT_TRUE(SetACP(932));
    EXPECT_FALSE(SetACP(1));
    EXPECT_EQ(GetACP(), 932u);
}

TEST_F(CodePageTable, Utf8RoundTripsEveryPlane) {
    const std::u16string wide = u"A\u00E9\u20AC\u3042\U0001F600";
    EXPECT_EQ(text::FromUtf8(text::ToUtf8(wide)), wide);
    EXPECT_EQ(text::ToUtf8(wide), "A\xC3\xA9\xE2\x82\xAC\xE3\x81\x82\xF0\x9F\x98\x80");
}

TEST(Utf8Test, BrokenTextBecomesReplacementCharacters) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string wide;
    };
    const Case cases[] = {
        {"every length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
        {"NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"lead without its trail", "\xC3" "a", u"\uFFFD" "a"},
        {"cut short at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"overlong form", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"stray continuation and invalid bytes", "\x80\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(text::FromUtf8(c.utf8), c.wide) << c.name;
    EXPECT_EQ(text::ToUtf8(u"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(text::ToUtf8(u"a\xD800" u"b\xDC00"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(text::ToUtf8(u"\xD800"), "\xEF\xBF\xBD");
}

}  // namespace
