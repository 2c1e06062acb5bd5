/*
 * Converts between the DOM's UTF-16 and UTF-8 text, refusing invalid input instead of repairing
 * it, and checks for characters XML forbids. Utf16Of builds on AppendUtf16Of, which decodes
 * straight into space grown at the end of the target string.
 */
#include "platform/xml/utf.h"

#include "platform/com/huge_pages.h"
#include "platform/text/utf8.h"

namespace xmldom {

std::optional<std::string> Utf8Of(std::u16string_view text) {
    bool unpaired = false;
    std::string out = text::ToUtf8(text, {}, &unpaired);
    if (unpaired) return std::nullopt;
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
    if (!text::DecodeUtf8Strictly(utf8, text->data() + start, &units)) {
        // On failure the size is cut back to start, so the caller's text keeps exactly its earlier
        // content.
        text->resize(start);
        return false;
    }
    // Shrinks to the units actually written: the 3 bytes E2 82 AC decode to 1 unit, so the text
    // grows by 1, not 3.
    text->resize(start + units);
    return true;
}

}  // namespace xmldom

namespace xmldom {

bool IsXmlText(std::u16string_view text) {
    for (char16_t c : text) {
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return false;
        // Each code unit is tested alone, so surrogate halves pass here unchecked.
        if (c == 0xFFFE || c == 0xFFFF) return false;
    }
    return true;
}

}  // namespace xmldom
