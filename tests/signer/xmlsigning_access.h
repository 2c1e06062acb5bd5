// The tests' way into clsXMLsigning's steps and fields.
#pragma once

#include <string>
#include <string_view>

#include "signer/clsXMLsigning.h"

namespace signer {

class clsXMLsigningTestAccess {
public:
    // The algorithm names a signing call sets before the steps run.
    static void SetAlgorithms(clsXMLsigning& s) {
        s.strDigestAlg = u"sha1";
        s.strSignAlg = u"rsa-sha1";
    }
    static std::u16string& ReferenceId(clsXMLsigning& s) { return s.strReferenceId; }
    static std::u16string CreateRefernceElement(clsXMLsigning& s, std::u16string& document) {
        return WithDocument(document, [&](DocumentText& text) { return s.CreateRefernceElement(text); });
    }
    // XMLSign on a text of the test's own, replaced as a host's variable is.
    static std::u16string XMLSign(clsXMLsigning& s, std::u16string& document, const std::u16string& keyStore) {
        return WithDocument(document, [&](DocumentText& text) { return std::u16string(s.XMLSign(text, keyStore).view()); });
    }
    static std::u16string ReferenceElement(const clsXMLsigning& s, std::u16string_view digest) {
        return s.ReferenceElement(digest);
    }
    static std::u16string CreateSignedInfoElement(const clsXMLsigning& s, std::u16string_view reference) {
        return s.CreateSignedInfoElement(reference);
    }
    static std::u16string createSignatureElement(const clsXMLsigning& s, std::u16string_view signedInfo,
                                                 std::u16string_view signValue, std::u16string_view certificate) {
        return s.createSignatureElement(signedInfo, signValue, certificate);
    }
    static std::u16string XMLSignDocument(clsXMLsigning& s, std::u16string_view document,
                                          std::u16string_view signature) {
        return std::u16string(s.XMLSignDocument(document, signature).view());
    }

private:
    // Runs step on the text and puts what replaced it back into document, also when an error
    // escapes the step.
    template <class Step>
    static std::u16string WithDocument(std::u16string& document, Step step) {
        DocumentText text(document);
        auto putBack = [&] {
            if (text.Replaced()) document = std::u16string(text.View());
        };
        try {
            std::u16string result = step(text);
            putBack();
            return result;
        } catch (...) {
            putBack();
            throw;
        }
    }
};

}  // namespace signer
