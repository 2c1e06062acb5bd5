// Conversions between UTF-16 and the process's ANSI code page, both ways.
#include <gtest/gtest.h>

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

}  // namespace
