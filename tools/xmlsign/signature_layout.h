// The Signature element read as strictly as the signer writes it: the elements it writes, in its
// order, with the attributes it writes and nothing else (no comment, processing instruction,
// CDATA section, document type, entity or character reference, and no text but white space
// outside the three value elements). The values and the place of SignedInfo come from this one
// reading, so the SignedInfo whose signature is checked is the one whose Reference is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace xmlsign {

struct SignatureLayout {
    // SignedInfo exactly as it stands, "<SignedInfo" to "</SignedInfo>" (a view into the text read).
    std::u16string_view signedInfo;
    std::u16string signatureMethod;  // the Algorithm attributes
    std::u16string digestMethod;
    std::u16string referenceUri;
    std::u16string digestValue;  // the element texts as written
    std::u16string signatureValue;
    std::u16string certificate;
};

// text is the Signature element and nothing after it. nullopt with what was found instead, in
// words, in *found ("a comment inside SignedInfo").
std::optional<SignatureLayout> ReadSignatureLayout(std::u16string_view text, std::string* found);

}  // namespace xmlsign
