// The UTF-8 unit: lenient and strict decoding of valid text of every length and of each kind of
// broken sequence, the code-point encoder at the edges of each length, and UTF-16 to UTF-8 with
// unpaired surrogates replaced and reported.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text/utf8.h"

namespace {

// Sizes the output with a null buffer, then decodes into a string of exactly that many UTF-16
// units. The second call must report the same count, so sizing and writing cannot disagree. For
// example, "a\xE2\x82" sizes to 3 units: the 'a' and one U+FFFD for each of the two broken bytes.
std::u16string Decode(std::string_view utf8) {
    std::u16string out(text::DecodeUtf8(utf8, nullptr), u'\0');
    EXPECT_EQ(text::DecodeUtf8(utf8, out.data()), out.size());
    return out;
}

// Uses the same two-pass pattern, but a refusal on the sizing pass returns nullopt without a
// second call. That lets a row's valid flag be compared directly against optional versus nullopt.
// The units count from the first pass is overwritten by the second and must still equal the buffer
// size.
std::optional<std::u16string> DecodeStrictly(std::string_view utf8) {
    size_t units = 0;
    if (!text::DecodeUtf8Strictly(utf8, nullptr, &units)) return std::nullopt;
    std::u16string out(units, u'\0');
    EXPECT_TRUE(text::DecodeUtf8Strictly(utf8, out.data(), &units));
    EXPECT_EQ(units, out.size());
    return out;
}

// Each row: what the lenient decoding gives; the strict one gives the same for valid text and
// refuses the rest.
TEST(DecodeUtf8, DecodesValidTextAndReplacesOrRefusesBrokenSequences) {
    // Each broken byte becomes its own U+FFFD rather than one per sequence. For example, the
    // overlong "\xC0\xAF" gives two replacements and the four-byte "\xF4\x90\x80\x80" gives four.
    const struct {
        const char* name;
        std::string utf8;
        std::u16string lenient;
        bool valid;
    } cases[] = {
        {"empty", "", u"", true},
        {"ascii", "pw 1", u"pw 1", true},
        {"two, three and four bytes", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x94\x91", u"Zo\u00EB \u20AC \U0001F511", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
        {"a NUL stays", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
        {"lone continuation byte", "a\x80z", u"a\uFFFDz", false},
        {"cut short at the end", "a\xE2\x82", u"a\uFFFD\uFFFD", false},
        {"four bytes cut short", "\xF0\x9F\x94", u"\uFFFD\uFFFD\uFFFD", false},
        {"lead byte before ascii", "\xC3z", u"\uFFFDz", false},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD", false},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"invalid lead", "\xFF", u"\uFFFD", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.utf8), c.lenient) << c.name;
        // Invalid rows must give nullopt; valid rows must give exactly the lenient text.
        EXPECT_EQ(DecodeStrictly(c.utf8), c.valid ? std::optional(c.lenient) : std::nullopt) << c.name;
        // FromUtf8 must agree with lenient decoding on every row, broken ones included.
        EXPECT_EQ(text::FromUtf8(c.utf8), c.lenient) << c.name;
    }
}

// The rows sit at the lowest and highest code point of each encoded length: 1 byte up to 0x7F, 2
// up to 0x7FF, 3 up to 0xFFFF and 4 up to 0x10FFFF.
TEST(PutUtf8, WritesEachLengthAtItsEdgesAndDecodesBack) {
    const struct {
        char32_t c;
        std::string utf8;
    } cases[] = {
        {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},           {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},      {0xFFFD, "\xEF\xBF\xBD"}, {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        std::string out;
        // PutUtf8 passes the encoding to the callback one byte at a time, and the lambda appends
        // each byte in order.
        text::PutUtf8(c.c, [&out](char byte) { out += byte; });
        EXPECT_EQ(out, c.utf8) << std::hex << static_cast<unsigned>(c.c);
        // Utf8Size must predict the same byte count that PutUtf8 wrote.
        EXPECT_EQ(text::Utf8Size(c.c), c.utf8.size());
        // ASSERT ends the test at the first code point whose encoding the strict decoder refuses.
        ASSERT_TRUE(DecodeStrictly(out)) << std::hex << static_cast<unsigned>(c.c);
    }
}

TEST(ToUtf8, PairsSurrogatesAndReplacesTheUnpaired) {
    const struct {
        const char* name;
        std::u16string wide;
        std::string utf8;  // with "?" as the replacement
        bool replaced;
    } cases[] = {
        {"empty", u"", "", false},
        {"every length", u"a\u00EB\u20AC\U0001F511", "a\xC3\xAB\xE2\x82\xAC\xF0\x9F\x94\x91", false},
        {"lone high surrogate at the end", u"a\xD83D", "a?", true},
        {"lone low surrogate", u"\xDD11z", "?z", true},
        {"high surrogate before a letter", u"\xD83Dz", "?z", true},
        {"reversed pair", u"\xDD11\xD83D", "??", true},
    };
    for (const auto& c : cases) {
        bool replaced = false;
        // Each unpaired surrogate becomes the given "?" and sets the flag. A surrogate pair
        // becomes one four-byte character.
        EXPECT_EQ(text::ToUtf8(c.wide, "?", &replaced), c.utf8) << c.name;
        EXPECT_EQ(replaced, c.replaced) << c.name;
        if (!c.replaced) {
            // Only rows without a replacement round-trip, because "?" cannot decode back to a
            // surrogate.
            EXPECT_EQ(text::FromUtf8(c.utf8), c.wide) << c.name;
        }
    }
    // Without an explicit replacement, a lone surrogate becomes kUtf8Replacement.
    EXPECT_EQ(text::ToUtf8(u"\xD83D"), text::kUtf8Replacement);
}

}  // namespace
