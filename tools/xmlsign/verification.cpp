/*
 * Checks a signed wrapper in a fixed order and stops at the first failure. Run splits the wrapper
 * into the document and its Signature, checks the algorithms, and reads the document once. It then
 * matches the Reference, the digest, the signature over SignedInfo, the certificate's dates, its
 * own signature and key usage, and last its chain. Each step returns a reason or "". Describe and
 * Trust add labelled lines to the Verdict, so lines learnt before a later failure still appear,
 * and onStage is told as each long stage begins.
 */
#include "tools/xmlsign/verification.h"

#include <optional>

#include "platform/text/codepage.h"
#include "common/digest_rule.h"
#include "common/xml_signature_ns.h"
#include "platform/text/utf8.h"
#include "tools/xmlsign/certificate.h"
#include "tools/xmlsign/document_reading.h"
#include "tools/xmlsign/wrapper.h"

namespace xmlsign {

namespace {

// The checks; each returns the reason it fails, or "".
class Verification {
public:
    Verification(const VerifyOptions& o, Verdict* verdict) : o_(o), verdict_(verdict) {}

    std::string Run(std::u16string_view wrapper) {
        std::string reason;
        std::optional<WrapperParts> parts = SplitWrapper(wrapper, &reason);
        if (!parts) return reason;
        if (!(reason = Algorithms(*parts)).empty()) return reason;
        // One reading of the document as received gives its root's Id and what it reads as.
        Stage("reading the document and checking its digest");
        const DocumentReading reading = ReadSignedDocument(parts->document);
        // A document that is not well-formed gets its own explanation from NotADocumentReason, not
        // the reading's difference.
        if (!reading.wellFormed) return NotADocumentReason(parts->document);
        const std::string differs = "the document reads differently from what was signed: " + reading.difference;
        // When the reading never reached the root, rootId says nothing, so the difference is the
        // only fitting reason. Otherwise Reference and Digest go first, so a document changed
        // after signing is reported as a digest mismatch.
        if (!reading.rootSeen && !reading.difference.empty()) return differs;
        if (!(reason = Reference(*parts, reading.rootId)).empty()) return reason;
        if (!(reason = Digest(*parts)).empty()) return reason;
        if (!reading.difference.empty()) return differs;
        Stage("checking the signature and the certificate");
        // A failed base64 decode and an unreadable certificate give the same reason.
        std::optional<std::string> der = DecodeBase64(parts->signature.certificate);
        std::optional<Certificate> certificate = der ? Certificate::FromDer(*der) : std::nullopt;
        if (!certificate) return "the X509Certificate element holds no readable certificate";
        // Described before the signature is checked, so the signer appears in the report even when
        // a later check fails.
        Describe(*certificate);
        if (!(reason = Signature(*parts, *certificate)).empty()) return reason;
        if (!(reason = Validity(*certificate)).empty()) return reason;
        if (!(reason = Issued(*certificate)).empty()) return reason;
        return Trust(*certificate);
    }

private:
    void Stage(const std::string& what) const {
        if (o_.onStage) o_.onStage(what);
    }

    void Line(const std::string& label, const std::string& value) { verdict_->lines.emplace_back(label, value); }

    static std::string Algorithms(const WrapperParts& p) {
        const std::u16string ns(common::kXmlSignatureNamespace);
        // Each Algorithm must be the namespace followed by the algorithm's name, compared exactly;
        // any other algorithm is refused, not tried.
        if (p.signature.signatureMethod != ns + std::u16string(common::kSignatureAlgorithmName))
            return "SignatureMethod names \"" + text::ToUtf8(p.signature.signatureMethod) + "\", not RSA-SHA1";
        if (p.signature.digestMethod != ns + std::u16string(common::kDigestAlgorithmName))
            return "DigestMethod names \"" + text::ToUtf8(p.signature.digestMethod) + "\", not SHA-1";
        return "";
    }

    static std::string Reference(const WrapperParts& p, const std::optional<std::u16string>& rootId) {
        if (!rootId) return "the signed document's root element has no Id attribute";
        if (p.signature.referenceUri != *rootId)
            return "the Reference URI \"" + text::ToUtf8(p.signature.referenceUri) +
                   "\" does not name the document's root (its Id is \"" + text::ToUtf8(*rootId) + "\")";
        return "";
    }

    static std::string Digest(const WrapperParts& p) {
        // nullopt when the document holds a character the active code page cannot encode, which is
        // why the message names GetACP's page.
        std::optional<std::u16string> digest = common::DigestValueOf(p.document);
        if (!digest)
            return "the signed document holds a character that code page " + std::to_string(GetACP()) +
                   " cannot represent, so it cannot have been signed under it";
        if (*digest != p.signature.digestValue)
            return "the digest does not match: the document was changed after signing (its digest is " +
                   text::ToUtf8(*digest) + ", DigestValue holds " + text::ToUtf8(p.signature.digestValue) + ")";
        return "";
    }

    static std::string Signature(const WrapperParts& p, const Certificate& certificate) {
        std::optional<std::string> signature = DecodeBase64(p.signature.signatureValue);
        if (!signature) return "the SignatureValue element holds no base64 text";
        std::string bytes;
        // The signed bytes are SignedInfo exactly as it stood in the wrapper, encoded under the
        // same code page as the digest.
        if (!common::DigestBytes(p.signature.signedInfo, &bytes))
            return "SignedInfo holds a character that code page " + std::to_string(GetACP()) + " cannot represent";
        std::string keyError;
        if (!certificate.VerifiesRsaSha1(bytes, *signature, &keyError))
            return keyError.empty() ? "the signature does not match SignedInfo with the certificate's key" : keyError;
        return "";
    }

    std::string Validity(const Certificate& c) const {
        const std::string checked = " (checked at " + FormatTime(o_.at) + ")";
        // Strict comparisons: at exactly NotAfter or NotBefore the certificate still counts as
        // valid.
        if (c.NotAfter() < o_.at) return "the certificate expired on " + FormatTime(c.NotAfter()) + checked;
        if (c.NotBefore() > o_.at) return "the certificate is not valid before " + FormatTime(c.NotBefore()) + checked;
        return "";
    }

    // What holds whoever the trust anchors are: a certificate that names itself as issuer carries
    // its own key's signature, and its key may sign documents.
    static std::string Issued(const Certificate& c) {
        // Only a self-issued certificate can be checked against its own key; other issuers are
        // left to the chain in Trust.
        if (c.SelfIssued() && !c.SelfSignatureVerifies())
            return "the certificate's own signature does not verify: it was changed after it was issued";
        if (!c.MaySignDocuments())
            return "the certificate's key usage does not allow signing documents (neither digitalSignature nor "
                   "nonRepudiation)";
        return "";
    }

    std::string Trust(const Certificate& c) {
        // This is the last check, so a verdict marked uncheckedSigner here always has an empty
        // reason.
        if (o_.anySigner) {
            Line("chain", "not checked (--any-signer)");
            verdict_->uncheckedSigner = true;
            return "";
        }
        const std::string anchors = o_.trusted.empty() ? "the system's trust store" : o_.trusted;
        // An empty trusted string means the system's store; the chain is judged at o_.at, not at
        // the current time.
        const std::string chain = c.ChainError(o_.trusted, o_.at);
        if (!chain.empty())
            return "the signer's certificate is not trusted (" + chain + ", checked against " + anchors +
                   "); give --trusted CAFILE";
        Line("chain", "trusted by " + anchors);
        return "";
    }

    void Describe(const Certificate& c) {
        Line("signer", c.Subject());
        Line("issuer", c.Issuer());
        Line("serial", c.Serial());
        Line("validity", FormatTime(c.NotBefore()) + " to " + FormatTime(c.NotAfter()));
    }

    // Borrowed; VerifySignedDocument keeps both alive around a temporary Verification.
    const VerifyOptions& o_;
    Verdict* verdict_;
};

}  // namespace

Verdict VerifySignedDocument(std::u16string_view wrapper, const VerifyOptions& options) {
    Verdict verdict;
    verdict.reason = Verification(options, &verdict).Run(wrapper);
    // An unchecked signer is reported only for a document that passed every other check.
    if (!verdict.reason.empty()) verdict.uncheckedSigner = false;
    return verdict;
}

}  // namespace xmlsign
