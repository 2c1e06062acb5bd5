// The parts of a signed document (the XMLDigitalSignature wrapper): the document exactly as it
// stands in the wrapper, the SignedInfo text exactly as it stands, and the values of the
// Signature element. Each part is parsed with the safe settings of the DOM; the document and the
// Signature element are parsed on their own, because a document that starts with an XML
// declaration or a document type declaration makes the wrapper as a whole no XML document.
#pragma once

#include <optional>
#include <string>

namespace xmlsign {

struct WrapperParts {
    std::u16string document;     // between "<XMLDigitalSignature>" and the Signature element
    std::u16string documentId;   // the Id attribute of the document's root element
    bool documentHasId = false;
    std::u16string signedInfo;   // the SignedInfo element as text, as it was signed
    std::u16string signatureMethod;
    std::u16string referenceUri;
    std::u16string digestMethod;
    std::u16string digestValue;
    std::u16string signatureValue;
    std::u16string certificate;
};

// nullopt with the first thing that is wrong, in words, in *reason.
std::optional<WrapperParts> SplitWrapper(std::u16string_view wrapper, std::string* reason);

}  // namespace xmlsign
