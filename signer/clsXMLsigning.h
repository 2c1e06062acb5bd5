// clsXMLsigning, the component's public class: it signs an XML document and returns the
// XMLDigitalSignature wrapper that holds the document and its Signature element. The steps
// below build that wrapper from fixed pieces of text, without canonicalization. The class's
// COM face (xmlsigning_object.h) calls the three public members.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/com/types.h"
#include "platform/com_services/com_ptr.h"
#include "signer/clsIcrypto.h"
#include "signer/document_text.h"
#include "signer/xml_dom.h"

namespace signer {

class clsXMLsigning {
public:
    clsXMLsigning() = default;
    clsXMLsigning(const clsXMLsigning&) = delete;
    clsXMLsigning& operator=(const clsXMLsigning&) = delete;

    // Switches tracing on for good, whatever blnTrace holds (it is neither read nor changed).
    bool SetTRaceFlag(bool& blnTrace);
    // The signed document, or empty text with the reason in glngErrorNumber (left as it was when
    // the trace log cannot be opened or the user cancels the key-file dialog). Once the Id step
    // has run, dataToBeSignXML holds the document's serialization with the Id attribute (its
    // replacement, which the caller hands back to the host).
    // keyStoreType "SMARTCARD" in any case signs with the token, anything else with a key file.
    // The calling thread must have initialised the object model. A run-time error raised on a
    // step's own failure path (an error log that cannot be written, a failing closeSession in the
    // card signer's trap) is not trapped: it reaches the caller as runtime::Error.
    com::BStr XMLSign(DocumentText& dataToBeSignXML, const std::u16string& keyStoreType);
    // The code of the latest failure of the component (0 before the first).
    LONG getErrorCode() const;

private:
    friend class clsXMLsigningTestAccess;

    // Whether the text parses with the DOM's default settings; false sets 900, or 909 with an
    // error-log line when the DOM itself fails.
    bool CheckInputData(DocumentText& document);
    // Replaces Crypto with a new signer for the key store; false sets 909 with an error-log line.
    bool SelectCrypto(const std::u16string& keyStoreType);

    // Puts Id = strReferenceId, a fresh "#" + 7 or 8 digits, on the document's root element,
    // replaces document with the DOM's serialization, and returns the Reference element whose
    // DigestValue is the base64 SHA-1 of that serialization less its CR LF pairs. Empty text on
    // failure: the digest helper's 901, 902 or 903, or 909 with an error-log line for an error
    // inside the step (document is then replaced only if the serialization was read).
    std::u16string CreateRefernceElement(DocumentText& document);
    // The Reference element for strReferenceId and strDigestAlg with the given digest value.
    std::u16string ReferenceElement(std::u16string_view digestValue) const;
    // SignedInfo around the Reference: the text that is signed.
    std::u16string CreateSignedInfoElement(std::u16string_view reference) const;
    // The Signature element; the signature and certificate texts go in unchanged.
    std::u16string createSignatureElement(std::u16string_view signedInfo, std::u16string_view signValue,
                                          std::u16string_view certificate) const;
    // The XMLDigitalSignature wrapper, written once into the BSTR the host receives; empty text
    // and 909 with an error-log line on failure.
    com::BStr XMLSignDocument(std::u16string_view document, std::u16string_view signature);

    std::u16string strDigestAlg;    // "sha1" during a signing call
    std::u16string strSignAlg;      // "rsa-sha1" during a signing call
    std::u16string strReferenceId;  // the Id text of the current call
    std::unique_ptr<clsIcrypto> Crypto;  // the signer of the latest selection
    // The DOM that CheckInputData parsed the caller's text into, handed on to the Id step of the
    // same call so that the text is parsed once (the same parser, the same settings, the same
    // text); the Id step takes it, or parses for itself when called alone.
    com::ComPtr<IXMLDOMDocument> checkedInput;
};

}  // namespace signer
