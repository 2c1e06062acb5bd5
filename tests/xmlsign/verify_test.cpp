// xmlsign verify against wrappers that the component's own steps build, signed with a real RSA
// key: the wrapper verifies, and each single change fails with its own reason.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/codepage.h"
#include "tests/support/com_registration.h"
#include "tests/xmlsign/verify_fixture.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;
using verify_fixture::Between;
using verify_fixture::ReplaceOnce;
using verify_fixture::TheKeys;
using verify_fixture::XmlsignVerify;

// The same binary the fixture runs, called here directly for standard input and usage errors.
const std::string kXmlsign = std::string(CS_BUILD_DIR) + "/bin/xmlsign";

// Checks the lines that name the signer, the issuer and the anchor, and that the output ends with
// "valid".
TEST_F(XmlsignVerify, WrapperOfTheComponentVerifiesAndNamesTheSigner) {
    const std::string wrapper = Wrapper(cheque_);
    testing_support::CommandResult r = Verify(wrapper, "--trusted " + TheKeys().Path("ca.pem"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("signer:   CN=Cheque-Signer\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("issuer:   CN=Cheque-Test-CA\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("chain:    trusted by "), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("\nvalid\n")) << r.out;

    // The same from standard input, with CR LF pairs added to the document: the digest leaves
    // them out.
    std::string withPairs = wrapper;
    // Adds a CR before an existing line break, making one more CR LF pair that the digest leaves
    // out.
    ReplaceOnce(withPairs, "\n  <amount>", "\r\n\n  <amount>");
    const auto file = folder_.path() / "piped.xml";
    testing_support::WriteFile(file, withPairs);
    // "-" makes verify read the wrapper from standard input, fed here from the file.
    r = RunCommand(kXmlsign + " verify --trusted " + TheKeys().Path("ca.pem") + " - < " + ShellQuote(file.string()));
    EXPECT_EQ(r.status, 0) << r.out;
}

// The document starts with an XML declaration and an internal DTD whose entity the body uses.
// Inside the wrapper these come after <XMLDigitalSignature>, so the wrapper as a whole is not
// well-formed XML.
TEST_F(XmlsignVerify, DocumentWithDeclarationAndDoctypeVerifies) {
    // The wrapper as a whole is then no XML document; its two parts are.
    const std::string wrapper = Wrapper(
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE cheque [<!ENTITY bank \"First Bank\">]>\r\n"
        u"<cheque><drawee>&bank;</drawee></cheque>");
    testing_support::CommandResult r = Verify(wrapper, "--trusted " + TheKeys().Path("ca.pem"));
    EXPECT_EQ(r.status, 0) << wrapper << "\n" << r.out;
}

TEST_F(XmlsignVerify, DigestUsesTheCodePageOfTheSigningMachine) {
    // Signing then turns SignedInfo and the document into code page 1251 bytes, so the digest
    // covers the Cyrillic letters as 1251 encodes them.
    ASSERT_TRUE(SetACP(1251));
    const std::string wrapper = Wrapper(u"<cheque><payee>\u0416\u0443\u043A\u043E\u0432</payee></cheque>");
    // Verify must be told the signing machine's code page to rebuild the same bytes.
    testing_support::CommandResult r = Verify(wrapper, "--codepage 1251 --trusted " + TheKeys().Path("ca.pem"));
    EXPECT_EQ(r.status, 0) << r.out;
    r = Verify(wrapper);  // the default, 1252, has no Cyrillic letters
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("not valid: the signed document holds a character that code page 1252 cannot represent"),
              std::string::npos)
        << r.out;
}

// Each case changes one thing in the good wrapper or in the options, and must be refused with its
// own reason.
TEST_F(XmlsignVerify, EachSingleChangeFailsWithItsReason) {
    const std::string good = Wrapper(cheque_);
    const std::string signedInfo = Between(good, "<SignedInfo>", "</SignedInfo>");
    // The Reference URI's value exactly as written; the two Id cases below build their changes
    // from it.
    const std::string id = Between(good, "<Reference URI=\"", "\"");
    struct Case {
        const char* name;
        std::string wrapper;
        std::string options;
        const char* reason;
    };
    // Works on a copy of good; ReplaceOnce throws when `from` is absent, so every case really
    // changes the wrapper.
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string w = good;
        ReplaceOnce(w, from, to);
        return w;
    };
    // Swaps in a certificate whose key did not make the signature. Its own signature is still
    // intact.
    std::string otherCertificate = good;
    ReplaceOnce(otherCertificate, Between(good, "<X509Certificate>", "</X509Certificate>"),
                TheKeys().CertificateBase64("other.pem"));
    // The digest leaves out only CR LF pairs, so a lone CR after LF reaches the digest and changes
    // it. A space inside the DigestMethod end tag changes SignedInfo's bytes, so only the
    // signature check fails.
    const Case cases[] = {
        {"one character of the document", changed("12.50", "12.60"), "", "the digest does not match"},
        {"a lone CR added to the document", changed("\n  <amount>", "\n\r  <amount>"), "", "the digest does not match"},
        {"one character of SignedInfo", changed("</DigestMethod>", "</DigestMethod >"), "",
         "the signature does not match SignedInfo"},
        {"a different certificate", otherCertificate, "", "the signature does not match SignedInfo"},
        {"a Reference to another Id", changed("URI=\"" + id, "URI=\"#1"), "", "does not name the document's root"},
        {"no Id on the root", changed("Id=\"" + id + "\"", ""), "", "root element has no Id"},
        {"another signature method", changed("rsa-sha1", "dsa-sha1"), "", "SignatureMethod names"},
        {"a signature that is no base64", changed("<SignatureValue>", "<SignatureValue>*"), "",
         "SignatureValue element holds no base64"},
        {"an expired certificate", good, "--at 2199-01-01", "the certificate expired on"},
        {"a certificate not yet valid", good, "--at 2001-01-01T00:00:00Z", "not valid before"},
        {"an untrusted issuer", good, "--trusted " + TheKeys().Path("other.pem"), "the signer's certificate is not trusted ("},
        {"a Signature that is not well-formed", changed("</X509Data>", ""), "", "not in the signer's layout: a wrong end tag inside X509Data"},
        {"a document that is not well-formed", changed("</payee>", "</payer>"), "",
         "signed document is not well-formed"},
        {"no SignatureValue", changed("<SignatureValue>" + Between(good, "<SignatureValue>", "</SignatureValue>") +
                                          "</SignatureValue>", ""),
         "", "not in the signer's layout: an element \"KeyInfo\" where SignatureValue belongs"},
        {"no DigestValue", changed("<DigestValue>" + Between(signedInfo, "<DigestValue>", "</DigestValue>") +
                                       "</DigestValue>", ""),
         "", "not in the signer's layout: the end of Reference where DigestValue belongs"},
        {"no wrapper", changed("<XMLDigitalSignature>", ""), "", "not in the signer's layout: the text does not start with <XMLDigitalSignature>"},
        {"no Signature", good.substr(0, good.find("<Signature ")) + "</XMLDigitalSignature>", "",
         "not in the signer's layout: no Signature element"},
    };
    // The same checks as ExpectRefused in the attacks test: status 1, then the reason at or after
    // "not valid: ".
    for (const Case& c : cases) {
        testing_support::CommandResult r = Verify(c.wrapper, c.options);
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
        const size_t line = r.out.find("not valid: ");
        EXPECT_NE(line, std::string::npos) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.reason, line), std::string::npos) << c.name << "\n" << r.out;
    }
}

// Usage errors exit with 2, an unreadable file with 1, and --help with 0. Each also prints a
// message.
TEST_F(XmlsignVerify, UsageAndUnreadableFile) {
    struct Case {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"verify --at tomorrow x.xml", 2, "--at needs a time"},
        {"verify --trusted ca.pem --any-signer x.xml", 2, "give --trusted or --any-signer, not both"},
        {"verify --codepage 99999 x.xml", 2, "unknown code page"},
        {"verify a.xml b.xml", 2, "give one FILE"},
        {"verify --bogus x.xml", 2, "unknown option --bogus"},
        {"verify " + (folder_.path() / "missing.xml").string(), 1, "cannot read"},
        {"verify --help", 0, "Exit status: 0 valid; 1 not valid"},
    };
    for (const Case& c : cases) {
        // stderr is merged into stdout, so messages written to either stream are found.
        testing_support::CommandResult r = RunCommand(kXmlsign + " " + c.args + " 2>&1");
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
