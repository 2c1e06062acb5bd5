// One iconv conversion descriptor with the replacement rules the text layer applies to input
// that iconv cannot convert. Internal to platform/text.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>

#include "platform/com/types.h"

namespace text::detail {

// iconv's name for a Windows code page.
std::string IconvName(UINT codePage);

// What a conversion does with a unit that iconv could not convert before it is replaced: true
// when it appended the unit's own mapping to out.
using Fallback = bool (*)(const char* unit, size_t unitSize, std::string* out);

// Code page 1252 gives the five bytes that it leaves undefined (81, 8D, 8F, 90, 9D) the C1 control
// characters of the same value, both ways; iconv's table leaves them out.
bool Cp1252Undefined(unsigned value);
bool Cp1252ByteFromUtf16(const char* unit, size_t unitSize, std::string* out);
bool Utf16FromCp1252Byte(const char* unit, size_t unitSize, std::string* out);

class Converter {
public:
    Converter(const std::string& to, const std::string& from);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Appends the conversion of in to out, one unit of input at a time past a unit it cannot
    // convert, so unmappable input can be replaced. replacement empty: stop and report failure on
    // the first unmappable unit. fallback (may be null) gets the first say on such a unit.
    bool Run(const char* in, size_t inLen, size_t unitSize, const std::string& replacement, std::string* out,
             bool* replaced, Fallback fallback = nullptr);

private:
    iconv_t cd_;
};

}  // namespace text::detail
