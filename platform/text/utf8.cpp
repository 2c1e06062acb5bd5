#include "platform/text/utf8.h"

#include <algorithm>

#include "platform/com/huge_pages.h"

namespace text {

namespace {

constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point of the sequence at utf8[i] and its length in bytes; kNotUtf8 and one byte when
// no valid sequence starts there (overlong forms, surrogates and values past U+10FFFF included).
char32_t Next(std::string_view utf8, std::size_t i, std::size_t* length) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    *length = 1;
    if (lead < 0x80) return lead;
    std::size_t extra;
    char32_t value;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, value = lead & 0x07;
    } else {
        return kNotUtf8;
    }
    if (utf8.size() - i <= extra) return kNotUtf8;  // the sequence is cut short
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(utf8[i + k]);
        if ((b & 0xC0) != 0x80) return kNotUtf8;
        value = (value << 6) | (b & 0x3F);
    }
    constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (value < kMinimum[extra] || value > 0x10FFFF || IsSurrogate(value)) return kNotUtf8;
    *length = extra + 1;
    return value;
}

// Decodes into out (when not null) and gives the units; a byte that starts no valid sequence
// becomes U+FFFD when lenient, and stops the decoding (false) otherwise.
bool Decode(std::string_view utf8, char16_t* out, bool lenient, std::size_t* units) {
    std::size_t n = 0;
    auto put = [&](char16_t unit) {
        if (out != nullptr) out[n] = unit;
        ++n;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length;
        char32_t c = Next(utf8, i, &length);
        if (c == kNotUtf8) {
            if (!lenient) return false;
            c = kReplacementCharacter;
        }
        i += length;
        if (c < 0x10000) {
            put(static_cast<char16_t>(c));
        } else {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    *units = n;
    return true;
}

}  // namespace

std::size_t DecodeUtf8(std::string_view utf8, char16_t* out) {
    std::size_t units = 0;
    Decode(utf8, out, true, &units);
    return units;
}

bool DecodeUtf8Strictly(std::string_view utf8, char16_t* out, std::size_t* units) {
    return Decode(utf8, out, false, units);
}

std::u16string FromUtf8(std::string_view utf8) {
    std::u16string out(DecodeUtf8(utf8, nullptr), u'\0');
    DecodeUtf8(utf8, out.data());
    return out;
}

std::string ToUtf8(std::u16string_view wide, std::string_view replacement, bool* replaced) {
    // Sized first, so the result is allocated once and written in place.
    std::size_t size = 0;
    for (std::size_t i = 0, units; i < wide.size(); i += units) {
        const char32_t c = CodePointAt(wide, i, &units);
        size += IsSurrogate(c) ? replacement.size() : Utf8Size(c);
    }
    std::string out;
    out.reserve(size);
    com::AdviseHugePages(out.data(), size);
    out.resize(size);
    char* p = out.data();
    const auto put = [&p](char byte) { *p++ = byte; };
    for (std::size_t i = 0, units; i < wide.size(); i += units) {
        const char32_t c = CodePointAt(wide, i, &units);
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
        } else if (!IsSurrogate(c)) {
            PutUtf8(c, put);
        } else {
            p = std::copy(replacement.begin(), replacement.end(), p);
            if (replaced) *replaced = true;
        }
    }
    return out;
}

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t length = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;  // every byte but a continuation
    return length;
}

std::size_t Utf8CharSize(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    if (b >= 0xF0 && b <= 0xF4) return 4;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    return 1;
}

std::size_t Utf8LastCharSize(std::string_view utf8) {
    if (utf8.empty()) return 0;
    std::size_t start = utf8.size() - 1;
    while (start > 0 && utf8.size() - start < 4 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80)
        --start;
    // Broken text goes back one byte at a time.
    return start + Utf8CharSize(utf8[start]) == utf8.size() ? utf8.size() - start : 1;
}

}  // namespace text
