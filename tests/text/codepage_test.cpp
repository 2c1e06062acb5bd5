// Conversions between UTF-16 and the process's ANSI code page, both ways.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/text/codepage.h"

namespace {

class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { SetACP(saved_); }
    UINT saved_ = GetACP();
};

TEST_F(CodePageTest, CharactersAndTheirBytesBothWays) {
    struct Case {
        const char* name;
        UINT codePage;
        std::u16string wide;
        std::string bytes;
    };
    const Case cases[] = {
        {"ascii", 1252, u"abc", "abc"},
        {"latin letter", 1252, u"\u00E9", "\xE9"},
        {"euro sign", 1252, u"\u20AC", "\x80"},
        // The five bytes that 1252 leaves undefined stand for the C1 controls of the same value.
        {"undefined bytes of 1252", 1252, u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
        {"double-byte code page", 932, u"\u65E5\u672Ca", "\x93\xFA\x96\x7B" "a"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetACP(c.codePage)) << c.name;
        bool unmappable = true;
        EXPECT_EQ(text::ToAnsi(c.wide, &unmappable), c.bytes) << c.name;
        EXPECT_FALSE(unmappable) << c.name;
        EXPECT_EQ(text::FromAnsi(c.bytes), c.wide) << c.name;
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

// Rows where a conversion of our own could part from iconv's: broken UTF-16, bytes a page leaves
// undefined, broken UTF-8, and every kind of character under a single-byte, a double-byte and the
// UTF-8 page.
TEST_F(CodePageTest, BrokenAndUnmappableTextConvertsAsIconvDoes) {
    struct ToCase {
        const char* name;
        UINT codePage;
        std::u16string wide;
        std::string bytes;
        bool unmappable;
    };
    const ToCase to[] = {
        {"lone high surrogate, then a letter", 1252, u"a\xD800" u"b", "a?b", true},
        {"lone high surrogate at the end", 1252, u"a\xD800", "a?", true},
        {"lone low surrogate", 1252, u"\xDC00" u"b", "?b", true},
        {"pair outside the page: one default character", 1252, u"a\U0001F600b", "a?b", true},
        {"control characters and NUL", 1252, std::u16string(u"\x01\x1F\x7F\0z", 5), std::string("\x01\x1F\x7F\0z", 5), false},
        {"replacement character", 1252, u"\uFFFD", "?", true},
        {"Greek under 1253", 1253, u"\u03B1\u0386", "\xE1\xA2", false},
        {"Cyrillic under 1251, Latin outside it", 1251, u"\u0416\u00E9", "\xC6?", true},
        {"broken pair under 932", 932, u"\xD800\u65E5", "?\x93\xFA", true},
        {"UTF-8 page", 65001, u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80", false},
        {"UTF-8 page, lone surrogate", 65001, u"a\xDC00", "a?", true},
    };
    for (const ToCase& c : to) {
        ASSERT_TRUE(SetACP(c.codePage)) << c.name;
        bool unmappable = !c.unmappable;
        EXPECT_EQ(text::ToAnsi(c.wide, &unmappable), c.bytes) << c.name;
        EXPECT_EQ(unmappable, c.unmappable) << c.name;
    }
    struct FromCase {
        const char* name;
        UINT codePage;
        std::string bytes;
        std::u16string wide;
    };
    const FromCase from[] = {
        {"byte 1253 leaves undefined", 1253, "a\xAA" "b", u"a\uFFFD" "b"},
        {"every high byte of 1252", 1252, "\x80\x9F\xA0\xFF", u"\u20AC\u0178\u00A0\u00FF"},
        {"lead byte without its trail under 932", 932, "a\x93", u"a\uFFFD"},
        {"UTF-8 page, broken sequence", 65001, "\xC3" "a\xE2\x82", u"\uFFFD" "a\uFFFD\uFFFD"},
    };
    for (const FromCase& c : from) {
        ASSERT_TRUE(SetACP(c.codePage)) << c.name;
        EXPECT_EQ(text::FromAnsi(c.bytes), c.wide) << c.name;
    }
}

// The single-byte pages are converted through tables of our own: every character of the BMP and
// every byte must come out as iconv itself converts them (1252's five undefined bytes aside).
TEST_F(CodePageTest, SingleBytePagesAgreeWithIconvOnEveryCharacter) {
    for (UINT codePage : {1250u, 1251u, 1252u, 1253u, 1254u, 1256u, 1257u, 437u, 850u, 866u}) {
        ASSERT_TRUE(SetACP(codePage)) << codePage;
        const std::string name = "CP" + std::to_string(codePage);
        iconv_t toAnsi = iconv_open(name.c_str(), "UTF-16LE");
        iconv_t toWide = iconv_open("UTF-16LE", name.c_str());
        ASSERT_NE(toAnsi, reinterpret_cast<iconv_t>(-1));
        int differences = 0;
        for (unsigned unit = 1; unit < 0x10000 && differences < 5; ++unit) {
            if (unit >= 0xD800 && unit <= 0xDFFF) continue;
            if (codePage == 1252 && (unit == 0x81 || unit == 0x8D || unit == 0x8F || unit == 0x90 || unit == 0x9D))
                continue;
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
            if (codePage == 1252 && (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D))
                continue;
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
