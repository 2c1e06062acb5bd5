// xmlsign verify against forged signed documents: each attack is refused with its reason, and
// the wrapper the signer made still verifies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/com_registration.h"
#include "tests/xmlsign/verify_fixture.h"

namespace {

using verify_fixture::Between;
using verify_fixture::ReplaceOnce;
using verify_fixture::TheKeys;
using verify_fixture::XmlsignVerify;

// The exact Signature start tag the signer writes; Pieces cuts the wrapper at it and every rebuilt
// Signature starts with it, so it must match the wrapper byte for byte.
const std::string kSignatureOpen = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">";

// A wrapper taken apart into the pieces the signer put together.
struct Pieces {
    // Between returns only the text inside the first pair of tags it finds, so each piece except
    // the document gets its own start and end tags added back. The document is everything between
    // the wrapper's start tag and the Signature start tag.
    explicit Pieces(const std::string& wrapper)
        : document(Between(wrapper, "<XMLDigitalSignature>", kSignatureOpen)),
          signedInfo("<SignedInfo>" + Between(wrapper, "<SignedInfo>", "</SignedInfo>") + "</SignedInfo>"),
          signatureValue("<SignatureValue>" + Between(wrapper, "<SignatureValue>", "</SignatureValue>") +
                         "</SignatureValue>"),
          keyInfo("<KeyInfo>" + Between(wrapper, "<KeyInfo>", "</KeyInfo>") + "</KeyInfo>") {}

    // Joins the pieces under kSignatureOpen in the order SignedInfo, SignatureValue, KeyInfo, with
    // nothing between them.
    std::string Signature() const { return kSignatureOpen + signedInfo + signatureValue + keyInfo + "</Signature>"; }

    std::string document, signedInfo, signatureValue, keyInfo;
};

// Puts the outer element around any content, so a test can lay pieces out in orders the signer
// never writes.
std::string Wrap(const std::string& inside) { return "<XMLDigitalSignature>" + inside + "</XMLDigitalSignature>"; }

// One forged wrapper, the command-line options verify gets for it, and the reason it must be
// refused with.
struct Attack {
    // Only labels a failing expectation.
    std::string name;
    std::string wrapper;
    std::string options;
    std::string reason;  // what "not valid: " must be followed by, in part
};

class VerifyAttacks : public XmlsignVerify {
protected:
    // Each attack must exit with status 1 and print "not valid: ". Its reason must appear at or
    // after that point, so the same words elsewhere in the output do not count. When "not valid: "
    // is missing, line is npos, a search from npos finds nothing, and the reason check fails as
    // well.
    void ExpectRefused(const std::vector<Attack>& attacks) {
        for (const Attack& a : attacks) {
            testing_support::CommandResult r = Verify(a.wrapper, a.options);
            EXPECT_EQ(r.status, 1) << a.name << "\n" << r.out;
            const size_t line = r.out.find("not valid: ");
            EXPECT_NE(line, std::string::npos) << a.name << "\n" << r.out;
            EXPECT_NE(r.out.find(a.reason, line), std::string::npos) << a.name << "\n" << r.out;
        }
    }
    // Works on a copy, so many attacks can start from one good wrapper. ReplaceOnce throws when
    // `from` is absent, so a typo fails the test instead of sending the good wrapper through
    // unchanged.
    std::string Changed(const std::string& wrapper, const std::string& from, const std::string& to) {
        std::string w = wrapper;
        ReplaceOnce(w, from, to);
        return w;
    }
};

// Each wrapper holds a forged document or an extra construct that a lenient reader would accept.
// The verifier must reject the layout before any digest or signature is relied on.
TEST_F(VerifyAttacks, WrappersNotInTheSignersLayout) {
    const std::string good = Wrapper(cheque_);
    const Pieces real(good);
    std::u16string forgedCheque = cheque_;
    // Replacing the five characters "12.50" turns the amount into 9912.50. Wrapper then signs this
    // forged cheque afresh, so forged.signedInfo carries the forged digest, but only its document
    // and SignedInfo are used, never its SignatureValue.
    forgedCheque.replace(forgedCheque.find(u"12.50"), 5, u"9912.50");
    const Pieces forged(Wrapper(forgedCheque));
    // The forged document and a SignedInfo that names it, with the signer's own SignatureValue
    // and certificate; the signer's SignedInfo stands before it where a reader skips it.
    auto hiding = [&](const std::string& open, const std::string& close) {
        // The three callers differ only in the markup that encloses the signer's SignedInfo: a
        // comment, a processing instruction or a CDATA section. Each reason names that markup.
        return Wrap(forged.document + kSignatureOpen + open + real.signedInfo + close + forged.signedInfo +
                    real.signatureValue + real.keyInfo + "</Signature>");
    };
    // The common prefix of every reason in this list.
    const std::string layout = "the wrapper is not in the signer's layout: ";
    // No options are given, so each wrapper is expected to be refused for its layout alone,
    // without any anchor being named.
    ExpectRefused({
        {"the signer's SignedInfo in a comment", hiding("<!--", "-->"), "", layout + "a comment inside Signature"},
        {"the signer's SignedInfo in a processing instruction", hiding("<?keep ", "?>"), "",
         layout + "a processing instruction inside Signature"},
        {"the signer's SignedInfo in a CDATA section", hiding("<![CDATA[", "]]>"), "",
         layout + "a CDATA section inside Signature"},
        {"a second Signature after a forged one",
         Wrap(forged.document + kSignatureOpen + forged.signedInfo + real.signatureValue + real.keyInfo +
              "</Signature>" + real.Signature()),
         "", layout + "a second Signature element"},
        {"the signer's Signature twice", Wrap(real.document + real.Signature() + real.Signature()), "",
         layout + "a second Signature element"},
        {"a comment inside SignedInfo", Changed(good, "<SignedInfo>", "<SignedInfo><!---->"), "",
         layout + "a comment inside SignedInfo"},
        {"a character reference in DigestValue", Changed(good, "<DigestValue>", "<DigestValue>&#32;"), "",
         layout + "an entity or character reference inside DigestValue"},
        {"an Id on Reference", Changed(good, "<Reference URI", "<Reference Id=\"x\" URI"), "",
         layout + "an attribute Id on Reference"},
        {"a second namespace on Signature", Changed(good, "<Signature xmlns=", "<Signature xmlns:ds=\"urn:x\" xmlns="), "",
         layout + "an attribute xmlns:ds on Signature"},
        {"another namespace", Changed(good, "xmldsig#\">", "xmldsig#x\">"), "", layout + "the namespace"},
        {"text inside KeyInfo", Changed(good, "<KeyInfo>", "<KeyInfo>x"), "", layout + "text \"x\" inside KeyInfo"},
        {"another element in KeyInfo", Changed(good, "<KeyInfo>", "<KeyInfo><KeyName>k</KeyName>"), "",
         layout + "an element \"KeyName\" where X509Data belongs"},
        {"a prefixed element", Changed(good, "<SignatureValue>", "<ds:SignatureValue>"), "",
         layout + "an element \"ds:SignatureValue\" where SignatureValue belongs"},
        {"a document type inside Signature", Changed(good, kSignatureOpen, kSignatureOpen + "<!DOCTYPE x>"), "",
         layout + "a document type declaration inside Signature"},
        {"a line break inside the URI", Changed(good, "URI=\"#", "URI=\"\n#"), "",
         layout + "a Signature element that XML readers read otherwise"},
        {"an element after KeyInfo", Changed(good, "</KeyInfo>", "</KeyInfo><Object/>"), "",
         layout + "an unexpected element \"Object\" inside Signature"},
        {"text after Signature", Changed(good, "</Signature>", "</Signature>x"), "",
         layout + "text or markup after the Signature element"},
    });
}

// A CR LF pair inserted inside text, an attribute, a comment or a processing instruction survives
// the digest, because the digest leaves such pairs out. It still changes what an XML reader sees,
// where line-end handling turns it into "\n", or into a space inside an attribute value.
TEST_F(VerifyAttacks, CrLfPairsThatChangeWhatAReaderSees) {
    // The digest leaves CR LF pairs out, so each of these keeps the signer's DigestValue.
    const std::string good = Wrapper(
        u"<cheque no=\"17\">\r\n  <amount Currency=\"EUR\">12.50</amount>\r\n  <?note a?>\r\n"
        u"  <memo> </memo><!--ab--><?z ?>\r\n</cheque>");
    // The common prefix of every reason below; each reason gives the path of the parent element
    // and what a reader sees there.
    const std::string reads = "the document reads differently from what was signed: ";
    // The expected texts show the reader's view. For example, "E\r\nUR" reads "E UR" because a
    // line end in an attribute value becomes a space, and "12.\r\n50" reads "12.\n50".
    ExpectRefused({
        {"an instruction that swallows the elements after it", Changed(good, "<?note a?>", "<?note a?\r\n>"), "",
         reads + "at /cheque, it reads the processing instruction <?note \"a?\\n>"},
        {"an attribute value", Changed(good, "Currency=\"EUR\"", "Currency=\"E\r\nUR\""), "",
         reads + "at /cheque, the attribute Currency of <amount> reads \"E UR\" as received but \"EUR\" as signed"},
        {"a text", Changed(good, "12.50", "12.\r\n50"), "",
         reads + "at /cheque/amount, it reads the text \"12.\\n50\" as received but the text \"12.50\" as signed"},
        {"a comment", Changed(good, "<!--ab-->", "<!--a\r\nb-->"), "", reads + "at /cheque, it reads the comment \"a\\nb\""},
        {"white space that is an element's whole text", Changed(good, "<memo> </memo>", "<memo> \r\n</memo>"), "",
         reads + "at /cheque/memo, it reads the text \" \\n\" as received but the text \" \" as signed"},
    });
    // Pairs in white space between elements, in a tag, or outside the root read the same.
    std::string between = Changed(good, "\n  <memo>", "\r\n\n  <memo>");
    // A pair after the root's end tag lies outside the document's root.
    ReplaceOnce(between, "</cheque>", "</cheque>\r\n");
    // A pair inside a tag, between the element name and an attribute, is only white space between
    // them.
    ReplaceOnce(between, "<amount Currency", "<amount \r\nCurrency");
    // Exit status 0 with the CA trusted shows that none of these three pairs counts as reading
    // differently.
    testing_support::CommandResult r = Verify(between, "--trusted " + TheKeys().Path("ca.pem"));
    EXPECT_EQ(r.status, 0) << r.out;
}

// The certificate's DER bytes with every occurrence of one name replaced by another as long.
std::string EditedCertificate(const std::string& pem, const std::string& from, const std::string& to) {
    // The certificate's DER bytes, converted by the openssl command line from the PEM file in the
    // keys folder.
    std::string der = testing_support::RunOrThrow("openssl x509 -in " + TheKeys().Path(pem) + " -outform DER");
    // `to` must be as long as `from`, so the DER lengths stay right. For example, "Cheque-Self"
    // and "Mallory-Sel" both have 11 characters. The search resumes at the replaced spot, where
    // the new text no longer matches.
    for (size_t at = der.find(from); at != std::string::npos; at = der.find(from, at)) der.replace(at, from.size(), to);
    // Base64, the form the X509Certificate element holds.
    return testing_support::Base64Of(der);
}

// Every refusal here concerns the signer's certificate or the algorithms, not the layout. Options
// choose the anchors: "" leaves verify to its defaults, --trusted names a CA file, --any-signer
// skips the chain, and --at sets the time of the check.
TEST_F(VerifyAttacks, SignersThatNoAnchorVouchesFor) {
    const std::string trustCa = "--trusted " + TheKeys().Path("ca.pem");
    const std::string issued = Wrapper(cheque_);
    // Signed with self.key and carrying self.pem, a certificate that no CA issued.
    const std::string self = Wrapper(cheque_, "self.pem", "self.key");
    const std::string certificate = Between(self, "<X509Certificate>", "</X509Certificate>");
    // The self-signed certificate with another name as subject and issuer, the key unchanged.
    const std::string renamed = Changed(self, certificate, EditedCertificate("self.pem", "Cheque-Self", "Mallory-Sel"));
    // Ends at "(" because the detail inside the parentheses varies from case to case.
    const std::string notTrusted = "the signer's certificate is not trusted (";
    // The renamed certificate is refused with the same reason whether its original is trusted or
    // --any-signer is given, so the check of its own signature does not depend on anchors. The
    // dates 2199 and 2001 fall after and before the certificates' 3650-day validity.
    ExpectRefused({
        {"a self-signed signer, no anchors given", self, "", notTrusted},
        {"a self-signed signer under another CA", self, trustCa, notTrusted},
        {"a signer whose CA is not a system anchor", issued, "", "unable to get local issuer certificate"},
        {"the renamed certificate", renamed, "", "the certificate's own signature does not verify"},
        {"the renamed certificate, its original trusted", renamed, "--trusted " + TheKeys().Path("self.pem"),
         "the certificate's own signature does not verify"},
        {"the renamed certificate, any signer", renamed, "--any-signer",
         "the certificate's own signature does not verify"},
        {"a certificate that did not make the signature",
         Changed(issued, Between(issued, "<X509Certificate>", "</X509Certificate>"), TheKeys().CertificateBase64("other.pem")),
         "--any-signer", "the signature does not match SignedInfo with the certificate's key"},
        {"a key usage without signing", Wrapper(cheque_, "certsign.pem"), "--any-signer",
         "the certificate's key usage does not allow signing documents"},
        {"an expired certificate", issued, trustCa + " --at 2199-01-01", "the certificate expired on"},
        {"a certificate not yet valid", issued, "--any-signer --at 2001-01-01", "the certificate is not valid before"},
        {"an EC key", Changed(issued, Between(issued, "<X509Certificate>", "</X509Certificate>"), TheKeys().CertificateBase64("ec.pem")),
         "--any-signer", "the certificate's key is not an RSA key"},
        {"another signature algorithm", Changed(issued, "rsa-sha1", "rsa-sha256"), trustCa, "not RSA-SHA1"},
        {"another digest algorithm", Changed(issued, "#sha1\"", "#sha256\""), trustCa, "not SHA-1"},
    });
    // The same self-signed document, with its own certificate as the anchor or with no anchor.
    testing_support::CommandResult r = Verify(self, "--trusted " + TheKeys().Path("self.pem"));
    // With its own certificate as the anchor, the self-signed wrapper verifies.
    EXPECT_EQ(r.status, 0) << r.out;
    // The last lines name the anchor file and then print "valid".
    EXPECT_TRUE(r.out.ends_with("chain:    trusted by " + TheKeys().Path("self.pem") + "\nvalid\n")) << r.out;
    // Without an anchor, --any-signer accepts the signature but marks the signer as unchecked in
    // the final line.
    r = Verify(self, "--any-signer");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.out.ends_with("\nvalid signature by an UNCHECKED signer\n")) << r.out;
    // With no options only the hint to give --trusted is checked, not the status.
    r = Verify(self);
    EXPECT_NE(r.out.find("; give --trusted CAFILE\n"), std::string::npos) << r.out;
}

// White space between the Signature's child elements, CR LF included, is accepted. In contrast,
// the CR LF attacks above place pairs inside the signed document.
TEST_F(VerifyAttacks, WhiteSpaceBetweenTheSignaturesElementsIsNoAttack) {
    std::string wrapper = Wrapper(cheque_);
    // Right after SignedInfo's end tag, so the bytes of SignedInfo, and with them the signature,
    // are unchanged.
    ReplaceOnce(wrapper, "</SignedInfo>", "</SignedInfo>\r\n  ");
    ReplaceOnce(wrapper, "</KeyInfo>", "</KeyInfo>\n");
    testing_support::CommandResult r = Verify(wrapper, "--trusted " + TheKeys().Path("ca.pem"));
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
