#include "platform/text/codepage.h"

namespace text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point of the sequence at utf8[i] and its length in bytes; one byte and U+FFFD when no
// valid sequence starts there (overlong forms, surrogates and values past U+10FFFF included).
char32_t Next(std::string_view utf8, std::size_t i, std::size_t* length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    const unsigned char lead = byte(i);
    *length = 1;
    if (lead < 0x80) return lead;
    std::size_t extra;
    char32_t value;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    if (i + extra >= utf8.size()) return kReplacement;  // the sequence is cut short
    for (std::size_t k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return kReplacement;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
    *length = extra + 1;
    return value;
}

}  // namespace

std::size_t DecodeUtf8(std::string_view utf8, char16_t* out) {
    std::size_t units = 0;
    auto put = [&](char16_t unit) {
        if (out != nullptr) out[units] = unit;
        ++units;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = 1;
        const char32_t c = Next(utf8, i, &length);
        i += length;
        if (c < 0x10000) {
            put(static_cast<char16_t>(c));
        } else {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return units;
}

}  // namespace text
