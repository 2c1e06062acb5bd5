// The parts of a signed document (the XMLDigitalSignature wrapper): the document exactly as it
// stands in the wrapper, and the Signature element read strictly (signature_layout.h). The
// document is parsed on its own, because a document that starts with an XML declaration or a
// document type declaration makes the wrapper as a whole no XML document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/xmlsign/signature_layout.h"

namespace xmlsign {

struct WrapperParts {
    std::u16string_view document;  // between "<XMLDigitalSignature>" and the Signature element
    std::u16string documentId;     // the Id attribute of the document's root element
    bool documentHasId = false;
    SignatureLayout signature;  // its views point into the wrapper too
};

// The parts, as views into wrapper; nullopt with the first thing that is wrong, in words, in
// *reason.
std::optional<WrapperParts> SplitWrapper(std::u16string_view wrapper, std::string* reason);

}  // namespace xmlsign
