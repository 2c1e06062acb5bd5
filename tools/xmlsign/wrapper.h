// The parts of a signed document (the XMLDigitalSignature wrapper): the document exactly as it
// stands in the wrapper, and the Signature element read strictly (signature_layout.h). The
// document is read on its own (document_reading.h), because a document that starts with an XML
// declaration or a document type declaration makes the wrapper as a whole no XML document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/xmlsign/signature_layout.h"

namespace xmlsign {

struct WrapperParts {
    std::u16string_view document;  // between "<XMLDigitalSignature>" and the Signature element
    SignatureLayout signature;     // its views point into the wrapper too
};

// The parts, as views into wrapper; nullopt with the first thing that is wrong, in words, in
// *reason.
std::optional<WrapperParts> SplitWrapper(std::u16string_view wrapper, std::string* reason);

// Why a document part that is no XML document is refused: a second Signature element of the
// signature namespace beside the document names the wrapper's layout, anything else the document.
std::string NotADocumentReason(std::u16string_view document);

}  // namespace xmlsign
