// The pieces of the signed document: Reference, SignedInfo, Signature and the wrapper.
#include "platform/runtime/error.h"
#include "signer/clsXMLsigning.h"
#include "signer/globals.h"
#include "signer/modGeneral.h"
#include "signer/status_codes.h"
#include "signer/text_join.h"
#include "common/xml_signature_ns.h"

namespace signer {

// Joins the Reference text with no separators: the URI holds strReferenceId exactly as it was put
// on the root element as Id, and the DigestMethod algorithm is the namespace text followed
// directly by strDigestAlg, which XMLSign sets to "sha1".
std::u16string clsXMLsigning::ReferenceElement(std::u16string_view digestValue) const {
    return JoinTexts({u"<Reference URI=\"", strReferenceId, u"\">", u"<DigestMethod Algorithm=\"",
                      common::kXmlSignatureNamespace, strDigestAlg, u"\"></DigestMethod>", u"<DigestValue>", digestValue,
                      u"</DigestValue>", u"</Reference>"});
}

// The SignatureMethod algorithm is built the same way from strSignAlg, followed by the Reference
// text as given. XMLSign signs this exact text, so any change to it changes what is signed.
std::u16string clsXMLsigning::CreateSignedInfoElement(std::u16string_view reference) const {
    return JoinTexts({u"<SignedInfo><SignatureMethod Algorithm=\"", common::kXmlSignatureNamespace, strSignAlg,
                      u"\"></SignatureMethod>", reference, u"</SignedInfo>"});
}

// The Signature element declares the namespace as its default, so the SignedInfo placed inside
// takes on that namespace.
std::u16string clsXMLsigning::createSignatureElement(std::u16string_view signedInfo, std::u16string_view signValue,
                                                     std::u16string_view certificate) const {
    return JoinTexts({u"<Signature xmlns=\"", common::kXmlSignatureNamespace, u"\">", signedInfo, u"<SignatureValue>",
                      signValue, u"</SignatureValue>", u"<KeyInfo><X509Data><X509Certificate>", certificate,
                      u"</X509Certificate></X509Data></KeyInfo>", u"</Signature>"});
}

// Wraps the document text and then the signature under one root. On failure it sets kStepFailed,
// logs it and returns an empty BStr, which XMLSign hands back as its result.
com::BStr clsXMLsigning::XMLSignDocument(std::u16string_view document, std::u16string_view signature) {
    try {
        return JoinBstr({u"<XMLDigitalSignature>", document, signature, u"</XMLDigitalSignature>"});
    } catch (...) {
        runtime::Error error = runtime::CurrentError();
        glngErrorNumber = signer_status::kStepFailed;
        modGeneral::LogError(glngErrorNumber, error.Description());
        return {};
    }
}

}  // namespace signer
