#include "platform/xml/utf.h"

#include <cstdint>

#include "platform/com/huge_pages.h"

namespace xmldom {

namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Writes the UTF-8 form of c (U+0080 and above) at p and returns the end.
char* PutUtf8(char32_t c, char* p) {
    if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
    return p;
}

// The size of Utf8Of's result; nullopt when the text holds an unpaired surrogate.
std::optional<size_t> Utf8SizeOf(std::u16string_view text) {
    size_t size = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            size += 1;
        } else if (c < 0x800) {
            size += 2;
        } else if (IsHighSurrogate(c)) {
            if (i + 1 == text.size() || !IsLowSurrogate(text[i + 1])) return std::nullopt;
            size += 4;
            ++i;
        } else if (IsLowSurrogate(c)) {
            return std::nullopt;
        } else {
            size += 3;
        }
    }
    return size;
}

// Writes the UTF-8 form of text from *from on into out, as many whole characters as room holds,
// moves *from past them and gives the bytes written. For a text Utf8SizeOf accepts.
size_t EncodeUtf8(std::u16string_view text, size_t* from, char* out, size_t room) {
    char* p = out;
    char* const end = out + room;
    size_t i = *from;
    while (i < text.size()) {
        char32_t c = text[i];
        if (c < 0x80) {
            if (p == end) break;
            *p++ = static_cast<char>(c);
            ++i;
            continue;
        }
        const bool pair = IsHighSurrogate(c);
        const size_t bytes = pair ? 4 : c < 0x800 ? 2 : 3;
        if (static_cast<size_t>(end - p) < bytes) break;
        if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        p = PutUtf8(c, p);
        i += pair ? 2 : 1;
    }
    *from = i;
    return static_cast<size_t>(p - out);
}

}  // namespace

std::optional<std::string> Utf8Of(std::u16string_view text) {
    // Sized first, so the result is allocated once and written in place.
    const std::optional<size_t> size = Utf8SizeOf(text);
    if (!size) return std::nullopt;
    std::string out;
    out.reserve(*size);
    com::AdviseHugePages(out.data(), *size);
    out.resize(*size);
    size_t from = 0;
    EncodeUtf8(text, &from, out.data(), out.size());
    return out;
}

std::optional<std::u16string> Utf16Of(std::string_view utf8) {
    std::u16string out;
    if (!AppendUtf16Of(utf8, &out)) return std::nullopt;
    return out;
}

bool AppendUtf16Of(std::string_view utf8, std::u16string* text) {
    const size_t start = text->size();
    // At most one code unit per byte; the room left over is given back at the end.
    text->reserve(start + utf8.size());
    com::AdviseHugePages(text->data() + start, utf8.size() * sizeof(char16_t));
    text->resize(start + utf8.size());
    size_t units = 0;
    if (!DecodeUtf8Strictly(utf8, text->data() + start, &units)) {
        text->resize(start);
        return false;
    }
    text->resize(start + units);
    return true;
}

bool DecodeUtf8Strictly(std::string_view utf8, char16_t* out, size_t* units) {
    size_t n = 0;
    auto put = [&](char16_t unit) {
        if (out != nullptr) out[n] = unit;
        ++n;
    };
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        if (lead < 0x80) {
            put(lead);
            ++i;
            continue;
        }
        size_t length;
        char32_t c;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, c = lead & 0x07;
        } else {
            return false;
        }
        if (utf8.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kMinimum[length] || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) return false;
        if (c < 0x10000) {
            put(static_cast<char16_t>(c));
        } else {
            c -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (c >> 10)));
            put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
        i += length;
    }
    *units = n;
    return true;
}

}  // namespace xmldom

namespace xmldom {

bool IsXmlText(std::u16string_view text) {
    for (char16_t c : text) {
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return false;
        if (c == 0xFFFE || c == 0xFFFF) return false;
    }
    return true;
}

}  // namespace xmldom
