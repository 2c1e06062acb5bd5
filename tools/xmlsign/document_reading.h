// What a receiver reads must be what was signed. The digest covers the document with its CR LF
// pairs removed, so the document as received and the document as digested are parsed side by
// side (two readers in step, no tree for a document without a document type) and must give the
// same nodes: names, namespaces, attributes and values, text, comments, processing
// instructions and declarations. The one difference allowed is the one the signer's own
// serialization makes: white-space-only text beside child elements may lose line breaks.
#pragma once

#include <string>
#include <string_view>

namespace xmlsign {

// "" when the two read alike; otherwise the first node that differs, in words.
std::string ReadingDifference(std::u16string_view document);

}  // namespace xmlsign
