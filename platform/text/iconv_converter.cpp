/*
 * Wraps iconv for the text layer. IconvName turns a code page number into an iconv encoding name,
 * and the 1252 fallbacks supply the bytes that iconv's table lacks. Converter::Run drives one
 * descriptor over a whole input, growing out in place. On each unit iconv rejects, it falls back
 * or replaces the unit, then resets the descriptor.
 */
#include "platform/text/iconv_converter.h"

#include <string.h>

#include <algorithm>
#include <cerrno>

namespace text::detail {

std::string IconvName(UINT codePage) {
    switch (codePage) {
        case 65001: return "UTF-8";
        case 932: return "CP932";
        case 936: return "CP936";
        case 949: return "CP949";
        case 950: return "CP950";
        // For example, 1250 gives "CP1250".
        default: return "CP" + std::to_string(codePage);
    }
}

bool Cp1252Undefined(unsigned value) {
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

bool Cp1252ByteFromUtf16(const char* unit, size_t unitSize, std::string* out) {
    // unit is one UTF-16LE code unit, low byte first, so U+008D arrives as 8D 00 and is written as
    // the byte 8D.
    if (unitSize != 2 || unit[1] != 0 || !Cp1252Undefined(static_cast<unsigned char>(unit[0]))) return false;
    out->push_back(unit[0]);
    return true;
}

bool Utf16FromCp1252Byte(const char* unit, size_t unitSize, std::string* out) {
    if (unitSize != 1 || !Cp1252Undefined(static_cast<unsigned char>(unit[0]))) return false;
    out->push_back(unit[0]);
    out->push_back('\0');
    return true;
}

// iconv_open returns (iconv_t)-1 on failure, which ok() tests; the destructor closes only a
// descriptor that opened.
Converter::Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}

Converter::~Converter() {
    if (ok()) iconv_close(cd_);
}

bool Converter::Run(const char* in, size_t inLen, size_t unitSize, const std::string& replacement, std::string* out,
                    bool* replaced, Fallback fallback) {
    // iconv writes straight into out's spare room, which grows geometrically.
    auto room = [&](size_t want) {
        // Leaves at least want free bytes after the used part, at least doubling capacity when it
        // grows. It then sizes out to its full capacity so iconv can write there.
        size_t used = out->size();
        if (out->capacity() - used < want) out->reserve(std::max(out->capacity() * 2, used + want));
        out->resize(out->capacity());
        return used;
    };
    size_t used = out->size();
    while (inLen > 0) {
        used = room(inLen * 2 + 16);
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out->data() + used;
        size_t outLeft = out->size() - used;
        size_t before = inLen;
        size_t rc = iconv(cd_, &inPtr, &inLen, &outPtr, &outLeft);
        const int error = errno;
        used = outPtr - out->data();
        out->resize(used);
        in += before - inLen;
        // rc other than -1 means iconv took all the input and the loop ends; E2BIG only means out
        // ran short, and the next pass adds room.
        if (rc != static_cast<size_t>(-1)) continue;
        if (error == E2BIG) continue;
        // EILSEQ or EINVAL: skip one input unit (a surrogate pair counts as two units of 2;
        // a lone high surrogate only as one, so the character after it is kept).
        if (fallback && inLen >= unitSize && fallback(in, unitSize, out)) {
            in += unitSize;
            inLen -= unitSize;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        // With an empty replacement, Run returns false and leaves the output converted so far in
        // out.
        if (replacement.empty()) return false;
        if (replaced) *replaced = true;
        out->append(replacement);
        size_t skip = unitSize;
        // For example, an unmappable pair D83D DE00 gives one replacement and skips 4 bytes, while
        // a lone high surrogate skips only its own 2.
        if (unitSize == 2 && inLen >= 4) {
            auto unit = [&](size_t at) {
                return static_cast<unsigned>(static_cast<unsigned char>(in[at]) |
                                             (static_cast<unsigned char>(in[at + 1]) << 8));
            };
            const unsigned hi = unit(0);
            const unsigned lo = unit(2);
            if (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF) skip = 4;
        }
        // EINVAL at the end, such as one byte left of a 2-byte unit, skips only the bytes that
        // remain.
        if (skip > inLen) skip = inLen;
        in += skip;
        inLen -= skip;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state (none of the code pages in use has one; the room is there anyway).
    used = room(16);
    char* outPtr = out->data() + used;
    size_t outLeft = out->size() - used;
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    out->resize(outPtr - out->data());
    return true;
}

}  // namespace text::detail
