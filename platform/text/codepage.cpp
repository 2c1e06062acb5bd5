#include "platform/text/codepage.h"

#include <iconv.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/text/iconv_converter.h"
#include "platform/text/single_byte_page.h"

namespace {

using text::detail::Converter;
using text::detail::IconvName;
using text::detail::SingleBytePage;

std::atomic<UINT> g_codePage{0};
thread_local DWORD t_lastError = 0;

bool Known(UINT codePage) {
    iconv_t cd = iconv_open(IconvName(codePage).c_str(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

UINT InitialCodePage() {
    if (const char* env = std::getenv("CHEQUESIGN_CODEPAGE")) {
        char* end = nullptr;
        unsigned long cp = std::strtoul(env, &end, 10);
        if (end != env && *end == '\0' && cp > 0 && Known(static_cast<UINT>(cp)))
            return static_cast<UINT>(cp);
    }
    return 1252;
}

text::detail::Fallback ToAnsiFallback(UINT codePage) {
    return codePage == 1252 ? text::detail::Cp1252ByteFromUtf16 : nullptr;
}
text::detail::Fallback FromAnsiFallback(UINT codePage) {
    return codePage == 1252 ? text::detail::Utf16FromCp1252Byte : nullptr;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 through a single-byte page's table. A character the page cannot hold becomes "?", a
// surrogate pair counting as one character, as iconv's conversion replaces them.
std::string ToSingleByte(const SingleBytePage& page, std::u16string_view wide, bool* unmappable) {
    std::string out(wide.size(), '\0');
    size_t n = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        const int16_t byte = page.toByte[wide[i]];
        if (byte != SingleBytePage::kNoByte) {
            out[n++] = static_cast<char>(byte);
            continue;
        }
        if (unmappable) *unmappable = true;
        out[n++] = '?';
        if (IsHigh(wide[i]) && i + 1 < wide.size() && IsLow(wide[i + 1])) ++i;
    }
    out.resize(n);
    return out;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes replacement (and counts as replaced).
std::string Utf8FromUtf16(std::u16string_view wide, std::string_view replacement, bool* replaced) {
    size_t size = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        if (c < 0x80) {
            size += 1;
        } else if (c < 0x800) {
            size += 2;
        } else if (IsHigh(c) && i + 1 < wide.size() && IsLow(wide[i + 1])) {
            size += 4;
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            size += replacement.size();
        } else {
            size += 3;
        }
    }
    std::string out(size, '\0');
    char* p = out.data();
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (IsHigh(wide[i]) && i + 1 < wide.size() && IsLow(wide[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (IsHigh(wide[i]) || IsLow(wide[i])) {
            p = std::copy(replacement.begin(), replacement.end(), p);
            if (replaced) *replaced = true;
        } else {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out(text::DecodeUtf8(utf8, nullptr), u'\0');
    text::DecodeUtf8(utf8, out.data());
    return out;
}

// UTF-16 as the bytes iconv reads (UTF-16LE): on a little-endian machine the text's own storage.
std::string_view Utf16Bytes(std::u16string_view wide, std::string* storage) {
    if constexpr (std::endian::native == std::endian::little)
        return std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    storage->reserve(wide.size() * 2);
    for (char16_t c : wide) {
        storage->push_back(static_cast<char>(c & 0xFF));
        storage->push_back(static_cast<char>(c >> 8));
    }
    return *storage;
}

// UTF-16LE bytes (as iconv writes them) back to UTF-16.
std::u16string FromUtf16Bytes(const std::string& bytes) {
    std::u16string wide(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return wide;
}

std::string ReplacementU16() { return std::string("\xFD\xFF", 2); }

// Overwrites all the storage a string owns and empties it.
void Wipe(std::string& s) {
    explicit_bzero(s.data(), s.capacity());
    s.clear();
}

// Runs a conversion into storage reserved for the longest possible result, so the text is never
// copied by growing; bound is the result's most bytes per input byte.
std::string ConvertSecret(Converter& conv, std::string_view in, size_t unitSize, size_t bound,
                          const std::string& replacement, text::detail::Fallback fallback) {
    std::string out;
    out.reserve(in.size() * bound + 16);
    conv.Run(in.data(), in.size(), unitSize, replacement, &out, nullptr, fallback);
    return out;
}

}  // namespace

UINT GetACP() {
    UINT cp = g_codePage.load();
    if (cp == 0) {
        cp = InitialCodePage();
        g_codePage.store(cp);
    }
    return cp;
}

bool SetACP(UINT codePage) {
    if (!Known(codePage)) return false;
    g_codePage.store(codePage);
    return true;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

namespace text {

std::string ToAnsi(std::u16string_view wide, bool* unmappable) {
    if (unmappable) *unmappable = false;
    if (wide.empty()) return {};
    const UINT codePage = GetACP();
    if (const SingleBytePage* page = detail::SingleBytePageOf(codePage)) return ToSingleByte(*page, wide, unmappable);
    if (codePage == 65001) return Utf8FromUtf16(wide, "?", unmappable);
    Converter conv(IconvName(codePage), "UTF-16LE");
    if (!conv.ok()) {  // nothing could be mapped: every character reads as the default one
        if (unmappable) *unmappable = true;
        return std::string(wide.size(), '?');
    }
    std::string storage, out;
    const std::string_view bytes = Utf16Bytes(wide, &storage);
    conv.Run(bytes.data(), bytes.size(), 2, "?", &out, unmappable, ToAnsiFallback(codePage));
    return out;
}

bool ToAnsiStrict(std::u16string_view wide, std::string* out) {
    out->clear();
    bool unmappable = false;
    std::string converted = ToAnsi(wide, &unmappable);
    if (unmappable) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    *out = std::move(converted);
    return true;
}

std::u16string FromAnsi(std::string_view ansi) {
    if (ansi.empty()) return {};
    const UINT codePage = GetACP();
    if (const SingleBytePage* page = detail::SingleBytePageOf(codePage)) {
        std::u16string wide(ansi.size(), u'\0');
        for (size_t i = 0; i < ansi.size(); ++i) wide[i] = page->toWide[static_cast<unsigned char>(ansi[i])];
        return wide;
    }
    if (codePage == 65001) return Utf16FromUtf8(ansi);
    Converter conv("UTF-16LE", IconvName(codePage));
    std::string out;
    if (!conv.ok()) return std::u16string(ansi.size(), u'\uFFFD');
    conv.Run(ansi.data(), ansi.size(), 1, ReplacementU16(), &out, nullptr, FromAnsiFallback(codePage));
    return FromUtf16Bytes(out);
}

std::string Utf8ToAnsi(std::string_view utf8) {
    if (utf8.empty()) return {};
    const UINT codePage = GetACP();
    Converter toWide("UTF-16LE", "UTF-8");
    Converter toAnsi(IconvName(codePage), "UTF-16LE");
    if (!toAnsi.ok()) return std::string(Utf8Length(utf8), '?');
    // Each step gives at most two bytes for each byte it takes.
    std::string wide = ConvertSecret(toWide, utf8, 1, 2, ReplacementU16(), nullptr);
    std::string out = ConvertSecret(toAnsi, wide, 2, 2, "?", ToAnsiFallback(codePage));
    Wipe(wide);
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    if (ansi.empty()) return {};
    const UINT codePage = GetACP();
    Converter toWide("UTF-16LE", IconvName(codePage));
    Converter toUtf8("UTF-8", "UTF-16LE");
    if (!toWide.ok()) {
        std::string out;
        out.reserve(ansi.size() * 3);
        for (size_t i = 0; i < ansi.size(); ++i) out += "\xEF\xBF\xBD";
        return out;
    }
    // Each step gives at most two bytes for each byte it takes.
    std::string wide = ConvertSecret(toWide, ansi, 1, 2, ReplacementU16(),
                                     FromAnsiFallback(codePage));
    std::string out = ConvertSecret(toUtf8, wide, 2, 2, "\xEF\xBF\xBD", nullptr);
    Wipe(wide);
    return out;
}

std::size_t AnsiLength(std::string_view ansi) {
    if (ansi.empty()) return 0;
    std::string utf8 = AnsiToUtf8(ansi);
    const std::size_t length = Utf8Length(utf8);
    Wipe(utf8);
    return length;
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

std::u16string FromUtf8(std::string_view utf8) { return Utf16FromUtf8(utf8); }

std::string ToUtf8(std::u16string_view wide) { return Utf8FromUtf16(wide, "\xEF\xBF\xBD", nullptr); }

std::u16string_view View(BSTR text) {
    if (text == nullptr) return {};
    return std::u16string_view(text, SysStringLen(text));
}

}  // namespace text
