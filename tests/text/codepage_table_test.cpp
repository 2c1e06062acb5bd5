// Tables of conversions: each row a code page, a text and its bytes, or the default character
// where the code page cannot hold a character.
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets the process's code page for one test and puts the one before back.
class CodePageScope {
public:
    explicit CodePageScope(UINT codePage) : saved_(GetACP()) { EXPECT_TRUE(SetACP(codePage)) << codePage; }
    ~CodePageScope() { SetACP(saved_); }

private:
    UINT saved_;
};

std::string Hex(const std::string& bytes) {
    std::string out;
    char digits[4];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", c);
        out += digits;
    }
    return out;
}

struct ToAnsiCase {
    UINT codePage;
    std::u16string wide;
    std::string bytes;  // what ToAnsi gives: the default character "?" for each unmapped one
    bool unmapped;
};

const ToAnsiCase kToAnsi[] = {
    {1252, u"", "", false},
    {1252, u"Plain ASCII 0-9", "Plain ASCII 0-9", false},
    {1252, u"\u00E9\u00FC\u00DF\u00FF", "\xE9\xFC\xDF\xFF", false},
    {1252, u"\u20AC\u201C\u201D\u2122\u0152", "\x80\x93\x94\x99\x8C", false},
    {1252, u"a\u0100b", "a?b", true},                  // Latin Extended-A beyond the page
    {1252, u"\u4E00", "?", true},                       // CJK
    {1252, u"x\U0001F600y", "x?y", true},               // a surrogate pair is one character
    {1252, std::u16string(u"\xD800") + u"A", "?A", true},  // a lone high surrogate keeps what follows
    {1252, std::u16string(u"A") + u"\xDC00", "A?", true},  // a lone low surrogate
    {932, u"A\u3042\u30A2", "A\x82\xA0\x83\x41", false},  // ASCII, hiragana, katakana (two bytes)
    {932, u"\uFF71", "\xB1", false},                      // half-width katakana (one byte)
    {932, u"\u00E9", "?", true},
};

TEST(CodePageTable, ToAnsiGivesTheBytesOfEachCodePageOrTheDefaultCharacter) {
    for (const ToAnsiCase& c : kToAnsi) {
        CodePageScope page(c.codePage);
        bool unmapped = !c.unmapped;
        const std::string bytes = text::ToAnsi(c.wide, &unmapped);
        const std::string row = std::to_string(c.codePage) + " " + text::ToUtf8(c.wide);
        EXPECT_EQ(Hex(bytes), Hex(c.bytes)) << row;
        EXPECT_EQ(unmapped, c.unmapped) << row;

        // The strict form gives the same bytes, or refuses with 1113 and nothing half done.
        std::string strict = "left over";
        SetLastError(0);
        EXPECT_EQ(text::ToAnsiStrict(c.wide, &strict), !c.unmapped) << row;
        EXPECT_EQ(strict, c.unmapped ? "" : c.bytes) << row;
        EXPECT_EQ(GetLastError(), c.unmapped ? ERROR_NO_UNICODE_TRANSLATION : 0u) << row;
    }
}

struct FromAnsiCase {
    UINT codePage;
    std::string bytes;
    std::u16string wide;  // U+FFFD for each byte sequence that does not decode
};

const FromAnsiCase kFromAnsi[] = {
    {1252, "", u""},
    {1252, "Plain", u"Plain"},
    {1252, "\x80\x93\x94\xE9\xFF", u"\u20AC\u201C\u201D\u00E9\u00FF"},
    {932, "A\x82\xA0\x83\x41\xB1", u"A\u3042\u30A2\uFF71"},
    {932, "a\x82", u"a\uFFFD"},  // a lead byte without its second byte
};

TEST(CodePageTable, FromAnsiDecodesEachCodePage) {
    for (const FromAnsiCase& c : kFromAnsi) {
        CodePageScope page(c.codePage);
        EXPECT_EQ(text::ToUtf8(text::FromAnsi(c.bytes)), text::ToUtf8(c.wide)) << c.codePage << " " << Hex(c.bytes);
    }
}

TEST(CodePageTable, UnknownCodePageIsRefusedAndTheOldOneKept) {
    CodePageScope page(932);
    EXPECT_FALSE(SetACP(1));
    EXPECT_EQ(GetACP(), 932u);
}

TEST(CodePageTable, Utf8RoundTripsEveryPlane) {
    const std::u16string wide = u"A\u00E9\u20AC\u3042\U0001F600";
    EXPECT_EQ(text::FromUtf8(text::ToUtf8(wide)), wide);
    EXPECT_EQ(text::ToUtf8(wide), "A\xC3\xA9\xE2\x82\xAC\xE3\x81\x82\xF0\x9F\x98\x80");
}

}  // namespace
