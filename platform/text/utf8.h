// UTF-8 in one place: the code point at a place in UTF-16 text, one encoder that writes a code
// point's bytes to any sink, decoding to UTF-16 either strictly (text that is not UTF-8 is
// refused) or leniently (U+FFFD for each byte that starts no valid sequence), whole-text
// conversions, and counts of characters in UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// The replacement character's UTF-8 form.
inline constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point at wide[i] and the code units it takes: 2 for a surrogate pair, else 1. An
// unpaired surrogate comes back as itself, for the caller to refuse or replace (IsSurrogate).
constexpr char32_t CodePointAt(std::u16string_view wide, std::size_t i, std::size_t* units) {
    const char32_t c = wide[i];
    if (IsHighSurrogate(c) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
        *units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
    }
    *units = 1;
    return c;
}

// The number of bytes of a code point's UTF-8 form.
constexpr std::size_t Utf8Size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Writes the UTF-8 form of a code point (one that is not a surrogate) byte by byte to put(char),
// so a caller writes into whatever it owns: a string, a fixed buffer, storage for a secret.
template <class Put> constexpr void PutUtf8(char32_t c, Put&& put) {
    const std::size_t size = Utf8Size(c);
    if (size == 1) return put(static_cast<char>(c));
    constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    put(static_cast<char>(kLead[size] | (c >> (6 * (size - 1)))));
    for (std::size_t shift = 6 * (size - 1); shift > 0;) {
        shift -= 6;
        put(static_cast<char>(0x80 | ((c >> shift) & 0x3F)));
    }
}

// UTF-8 to UTF-16 with no buffer of its own: writes the code units to out (when out is not
// null; one unit per byte is always room enough) and gives their number. Lenient: a byte that
// starts no valid sequence (overlong forms, surrogates, values past U+10FFFF and sequences cut
// short included) becomes U+FFFD. Texts that may be secrets are decoded with it, leaving no copy.
std::size_t DecodeUtf8(std::string_view utf8, char16_t* out);
// The same strictly: false when the bytes are not valid UTF-8, else the units in *units.
bool DecodeUtf8Strictly(std::string_view utf8, char16_t* out, std::size_t* units);

// UTF-8 <-> UTF-16 of whole texts. FromUtf8 decodes leniently; ToUtf8 writes replacement for
// each unpaired surrogate and sets *replaced (when not null) if there was any.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view wide, std::string_view replacement = kUtf8Replacement,
                   bool* replaced = nullptr);

// Characters, not bytes, of a UTF-8 text.
std::size_t Utf8Length(std::string_view utf8);
// The length in bytes of the UTF-8 character that starts with this byte (1 for a byte that starts
// none, so that broken text still goes forward one byte at a time).
std::size_t Utf8CharSize(char lead);
// The length in bytes of the last UTF-8 character of the text (0 for an empty text).
std::size_t Utf8LastCharSize(std::string_view utf8);

}  // namespace text
