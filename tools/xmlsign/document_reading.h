// What a receiver reads must be what was signed. The digest covers the document with its CR LF
// pairs removed, so the document as received and the document as digested are parsed side by
// side (two readers in step, no tree for a document without a document type) and must give the
// same nodes: names, namespaces, attributes and values, text, comments, processing
// instructions and declarations. The one difference allowed is the one the signer's own
// serialization makes: white-space-only text beside child elements may lose line breaks. The
// same reading gives the root element's Id, so a large document is parsed once as received.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace xmlsign {

struct DocumentReading {
    bool wellFormed = false;  // the document as received parses (as far as it was read)
    bool rootSeen = false;
    std::optional<std::u16string> rootId;  // the Id attribute of the root element
    std::string difference;  // "" when the two read alike; otherwise the first node that differs
};

DocumentReading ReadSignedDocument(std::u16string_view document);

}  // namespace xmlsign
