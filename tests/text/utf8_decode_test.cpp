// DecodeUtf8, the copy-free UTF-8 to UTF-16 decoding used for passwords: valid text of every
// length, and each kind of broken sequence replaced byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/codepage.h"

namespace {

std::u16string Decode(std::string_view utf8) {
    std::u16string out(text::DecodeUtf8(utf8, nullptr), u'\0');
    EXPECT_EQ(text::DecodeUtf8(utf8, out.data()), out.size());
    return out;
}

TEST(DecodeUtf8, DecodesValidTextAndReplacesBrokenSequences) {
    const struct {
        const char* name;
        std::string utf8;
        std::u16string expected;
    } cases[] = {
        {"empty", "", u""},
        {"ascii", "pw 1", u"pw 1"},
        {"two, three and four bytes", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x94\x91", u"Zo\u00EB \u20AC \U0001F511"},
        {"a NUL stays", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"cut short at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"lead byte before ascii", "\xC3z", u"\uFFFDz"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", "\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.utf8), c.expected) << c.name;
        if (c.expected.find(u'\uFFFD') == std::u16string::npos) {  // what iconv makes of valid text
            EXPECT_EQ(Decode(c.utf8), text::FromUtf8(c.utf8)) << c.name;
        }
    }
}

}  // namespace
