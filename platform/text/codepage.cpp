/*
 * Holds the process's ANSI code page in one atomic. It is read lazily from an environment variable
 * on the first GetACP call and replaced only by SetACP, once iconv accepts the new page. Each
 * conversion reads the page once and picks a path: a SingleBytePage table for table-driven pages,
 * the UTF-8 unit for 65001, or an iconv Converter otherwise. The 1252 fallbacks restore the five
 * bytes that iconv leaves undefined. Utf8ToAnsi and AnsiToUtf8 run two iconv steps into reserved
 * storage and wipe the UTF-16 intermediate.
 */
#include "platform/text/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/com/last_error.h"
#include "platform/secret/wipe.h"
#include "platform/text/iconv_converter.h"
#include "platform/text/single_byte_page.h"
#include "platform/text/utf8.h"

namespace {

using text::detail::Converter;
using text::detail::IconvName;
using text::detail::SingleBytePage;
using text::IsHighSurrogate;
using text::IsLowSurrogate;

// Zero means not yet chosen; InitialCodePage never returns zero.
std::atomic<UINT> g_codePage{0};

// This only checks that iconv can open a descriptor from UTF-16LE to the page; the descriptor is
// closed at once.
bool Known(UINT codePage) {
    iconv_t cd = iconv_open(IconvName(codePage).c_str(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

UINT InitialCodePage() {
    if (const char* env = std::getenv("CHEQUESIGN_CODEPAGE")) {
        char* end = nullptr;
        // For example, "1251" parses whole and is kept if iconv knows CP1251, while "1251x", "0"
        // or an empty value fall back to 1252.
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

// UTF-16 through a single-byte page's table. A character the page cannot hold becomes "?", a
// surrogate pair counting as one character, as iconv's conversion replaces them.
std::string ToSingleByte(const SingleBytePage& page, std::u16string_view wide, bool* unmappable) {
    // out starts at one byte per UTF-16 unit, the most it can need. For "A" plus a surrogate pair
    // (three units) that the page lacks, n ends at 2 and the result is "A?".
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
        if (IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) ++i;
    }
    out.resize(n);
    return out;
}

// UTF-16 as the bytes iconv reads (UTF-16LE): on a little-endian machine the text's own storage.
std::string_view Utf16Bytes(std::u16string_view wide, std::string* storage) {
    // On a little-endian machine the view aliases wide, so it is valid only while wide is, and
    // storage stays unused.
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

// Runs a conversion into storage reserved for the longest possible result, so the text is never
// copied by growing; bound is the result's most bytes per input byte.
std::string ConvertSecret(Converter& conv, std::string_view in, size_t unitSize, size_t bound,
                          const std::string& replacement, text::detail::Fallback fallback) {
    std::string out;
    // Run's first request for room is two bytes per input byte plus 16. This reserve already
    // covers that when bound is 2, so Run starts writing without reallocating.
    out.reserve(in.size() * bound + 16);
    conv.Run(in.data(), in.size(), unitSize, replacement, &out, nullptr, fallback);
    return out;
}

}  // namespace

UINT GetACP() {
    UINT cp = g_codePage.load();
    // Once SetACP has stored a page, this branch is skipped and the environment is never read.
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

namespace text {

std::string ToAnsi(std::u16string_view wide, bool* unmappable) {
    // *unmappable is reset on every call, including for empty input.
    if (unmappable) *unmappable = false;
    if (wide.empty()) return {};
    const UINT codePage = GetACP();
    if (const SingleBytePage* page = detail::SingleBytePageOf(codePage)) return ToSingleByte(*page, wide, unmappable);
    if (codePage == 65001) return ToUtf8(wide, "?", unmappable);
    Converter conv(IconvName(codePage), "UTF-16LE");
    if (!conv.ok()) {  // nothing could be mapped: every character reads as the default one
        if (unmappable) *unmappable = true;
        // Each UTF-16 unit becomes one "?", so a surrogate pair gives two here.
        return std::string(wide.size(), '?');
    }
    std::string storage, out;
    const std::string_view bytes = Utf16Bytes(wide, &storage);
    // With unit size 2, Run skips one UTF-16 unit, or a whole surrogate pair, past each unmappable
    // character.
    conv.Run(bytes.data(), bytes.size(), 2, "?", &out, unmappable, ToAnsiFallback(codePage));
    return out;
}

bool ToAnsiStrict(std::u16string_view wide, std::string* out) {
    // out is cleared first so that a refusal never leaves an earlier or partial text in it; the
    // last error is set only on refusal.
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
        // Each byte gives one UTF-16 unit; a byte the page leaves undefined gets the table's
        // undefined entry.
        for (size_t i = 0; i < ansi.size(); ++i) wide[i] = page->toWide[static_cast<unsigned char>(ansi[i])];
        return wide;
    }
    if (codePage == 65001) return FromUtf8(ansi);
    Converter conv("UTF-16LE", IconvName(codePage));
    std::string out;
    // Without a descriptor, every byte reads as U+FFFD.
    if (!conv.ok()) return std::u16string(ansi.size(), u'\uFFFD');
    conv.Run(ansi.data(), ansi.size(), 1, ReplacementU16(), &out, nullptr, FromAnsiFallback(codePage));
    return FromUtf16Bytes(out);
}

std::string Utf8ToAnsi(std::string_view utf8) {
    if (utf8.empty()) return {};
    const UINT codePage = GetACP();
    Converter toWide("UTF-16LE", "UTF-8");
    Converter toAnsi(IconvName(codePage), "UTF-16LE");
    // Without a descriptor for the page, the result has one "?" for each character that Utf8Length
    // counts.
    if (!toAnsi.ok()) return std::string(Utf8Length(utf8), '?');
    // Each step gives at most two bytes for each byte it takes.
    std::string wide = ConvertSecret(toWide, utf8, 1, 2, ReplacementU16(), nullptr);
    std::string out = ConvertSecret(toAnsi, wide, 2, 2, "?", ToAnsiFallback(codePage));
    // The UTF-16 copy is wiped before its storage goes back; the result was written into storage
    // reserved up front.
    secret::Wipe(wide);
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
        // Without a descriptor, each input byte becomes one kUtf8Replacement.
        for (size_t i = 0; i < ansi.size(); ++i) out += kUtf8Replacement;
        return out;
    }
    // Each step gives at most two bytes for each byte it takes.
    std::string wide = ConvertSecret(toWide, ansi, 1, 2, ReplacementU16(),
                                     FromAnsiFallback(codePage));
    std::string out = ConvertSecret(toUtf8, wide, 2, 2, std::string(kUtf8Replacement), nullptr);
    secret::Wipe(wide);
    return out;
}

std::size_t AnsiLength(std::string_view ansi) {
    if (ansi.empty()) return 0;
    // For example, in 1252 the one byte for "é" becomes two UTF-8 bytes but counts as one
    // character; the UTF-8 copy is wiped before it is freed.
    std::string utf8 = AnsiToUtf8(ansi);
    const std::size_t length = Utf8Length(utf8);
    secret::Wipe(utf8);
    return length;
}

std::u16string_view View(BSTR text) {
    // SysStringLen reads the BSTR's length prefix in UTF-16 units, so embedded NULs stay in the
    // view.
    if (text == nullptr) return {};
    return std::u16string_view(text, SysStringLen(text));
}

}  // namespace text
