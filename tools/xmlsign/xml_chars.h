// The white space of XML (space, tab, CR, LF), for the readers of signed documents.
#pragma once

#include <string_view>

namespace xmlsign {

inline bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

inline bool IsXmlBlank(std::u16string_view text) {
    for (char16_t c : text)
        if (!IsXmlSpace(c)) return false;
    return true;
}

}  // namespace xmlsign
