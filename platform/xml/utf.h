// Strict conversions between the DOM's UTF-16 text and libxml2's UTF-8. Unlike the lenient
// conversions of the text layer, nothing is replaced: a text that is not valid is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace xmldom {

// nullopt when the text holds an unpaired surrogate.
std::optional<std::string> Utf8Of(std::u16string_view text);
// nullopt when the bytes are not valid UTF-8.
std::optional<std::u16string> Utf16Of(std::string_view utf8);
// Utf16Of appended to text; false (text as it was) when the bytes are not valid UTF-8.
bool AppendUtf16Of(std::string_view utf8, std::u16string* text);
// Decodes valid UTF-8 into out (when not null) and gives the number of code units; false when
// the bytes are not valid UTF-8. Call it with null first to size out.
bool DecodeUtf8Strictly(std::string_view utf8, char16_t* out, size_t* units);

}  // namespace xmldom

namespace xmldom {

// Whether every character may stand in an XML document (no NUL, no other C0 control but tab,
// LF and CR, no U+FFFE or U+FFFF). Surrogate pairing is Utf8Of's concern.
bool IsXmlText(std::u16string_view text);

}  // namespace xmldom
