// xmlsign verify against wrappers that the component's own steps build, signed with a real RSA
// key: the wrapper verifies, and each single change fails with its own reason.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>

#include "platform/text/codepage.h"
#include "tests/signer/xmlsigning_fixture.h"
#include "tests/support/com_registration.h"
#include "tests/support/run_command.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::RunOrThrow;
using testing_support::ShellQuote;

const std::string kXmlsign = std::string(CS_BUILD_DIR) + "/bin/xmlsign";

// A CA with a signer certificate it issued, and a self-signed certificate of another key; made
// once for all tests.
class Keys {
public:
    Keys() {
        const std::string d = dir_.str();
        auto req = [&](const std::string& args) { RunOrThrow("openssl req -newkey rsa:2048 -nodes " + args); };
        req("-x509 -days 3650 -keyout " + d + "/ca.key -out " + d + "/ca.pem -subj /CN=Cheque-Test-CA");
        req("-x509 -days 3650 -keyout " + d + "/other.key -out " + d + "/other.pem -subj /CN=Someone-Else");
        req("-keyout " + d + "/signer.key -out " + d + "/signer.csr -subj /CN=Cheque-Signer");
        RunOrThrow("openssl x509 -req -in " + d + "/signer.csr -CA " + d + "/ca.pem -CAkey " + d +
                   "/ca.key -CAcreateserial -days 3650 -out " + d + "/signer.pem");
    }
    std::string Path(const std::string& name) const { return dir_.str() + "/" + name; }
    // The certificate as the X509Certificate element holds it: base64 of the DER bytes.
    std::string CertificateBase64(const std::string& name) const {
        return testing_support::Base64Of(RunOrThrow("openssl x509 -in " + Path(name) + " -outform DER"));
    }

private:
    testing_support::TempDir dir_;
};

const Keys& TheKeys() {
    static const Keys keys;
    return keys;
}

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// RSA-SHA1 PKCS #1 v1.5 over the bytes, as base64.
std::string SignBase64(const std::string& keyFile, const std::string& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(keyFile.c_str(), "r"), std::fclose);
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    size_t length = 0;
    if (!key || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size()) != 1)
        throw std::runtime_error("cannot sign");
    std::string signature(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1)
        throw std::runtime_error("cannot sign");
    signature.resize(length);
    return testing_support::Base64Of(signature);
}

void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no " + from + " in " + text);
    text.replace(at, from.size(), to);
}

std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    size_t start = text.find(open) + open.size();
    return text.substr(start, text.find(close, start) - start);
}

class XmlsignVerify : public XmlSigningTest {
protected:
    // The wrapper of the document, signed as the key-file signer signs: SignedInfo's ANSI bytes.
    std::string Wrapper(std::u16string document, const std::string& certificate = "signer.pem") {
        std::u16string reference = Access::CreateRefernceElement(signing_, document);
        std::u16string signedInfo = Access::CreateSignedInfoElement(signing_, reference);
        std::u16string signature = Access::createSignatureElement(
            signing_, signedInfo, text::FromUtf8(SignBase64(TheKeys().Path("signer.key"), text::ToAnsi(signedInfo))),
            text::FromUtf8(TheKeys().CertificateBase64(certificate)));
        return Utf8(Access::XMLSignDocument(signing_, document, signature));
    }
    testing_support::CommandResult Verify(const std::string& wrapper, const std::string& options = "") {
        const auto file = folder_.path() / "signed.xml";
        testing_support::WriteFile(file, wrapper);
        return RunCommand(kXmlsign + " verify " + options + " " + ShellQuote(file.string()) + " 2>&1");
    }

    const std::u16string cheque_ = u"<cheque no=\"17\">\r\n  <payee>Ann M\u00FCller</payee>\r\n  <amount>12.50</amount>\r\n</cheque>";
};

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
    ReplaceOnce(withPairs, "\n  <amount>", "\r\n\n  <amount>");
    const auto file = folder_.path() / "piped.xml";
    testing_support::WriteFile(file, withPairs);
    r = RunCommand(kXmlsign + " verify - < " + ShellQuote(file.string()));
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(XmlsignVerify, DocumentWithDeclarationAndDoctypeVerifies) {
    // The wrapper as a whole is then no XML document; its two parts are.
    const std::string wrapper = Wrapper(
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE cheque [<!ENTITY bank \"First Bank\">]>\r\n"
        u"<cheque><drawee>&bank;</drawee></cheque>");
    testing_support::CommandResult r = Verify(wrapper);
    EXPECT_EQ(r.status, 0) << wrapper << "\n" << r.out;
}

TEST_F(XmlsignVerify, DigestUsesTheCodePageOfTheSigningMachine) {
    ASSERT_TRUE(SetACP(1251));
    const std::string wrapper = Wrapper(u"<cheque><payee>\u0416\u0443\u043A\u043E\u0432</payee></cheque>");
    testing_support::CommandResult r = Verify(wrapper, "--codepage 1251");
    EXPECT_EQ(r.status, 0) << r.out;
    r = Verify(wrapper);  // the default, 1252, has no Cyrillic letters
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("not valid: the signed document holds a character that code page 1252 cannot represent"),
              std::string::npos)
        << r.out;
}

TEST_F(XmlsignVerify, EachSingleChangeFailsWithItsReason) {
    const std::string good = Wrapper(cheque_);
    const std::string signedInfo = Between(good, "<SignedInfo>", "</SignedInfo>");
    const std::string id = Between(good, "<Reference URI=\"", "\"");
    struct Case {
        const char* name;
        std::string wrapper;
        std::string options;
        const char* reason;
    };
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string w = good;
        ReplaceOnce(w, from, to);
        return w;
    };
    std::string otherCertificate = good;
    ReplaceOnce(otherCertificate, Between(good, "<X509Certificate>", "</X509Certificate>"),
                TheKeys().CertificateBase64("other.pem"));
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
        {"an untrusted issuer", good, "--trusted " + TheKeys().Path("other.pem"), "is not trusted by"},
        {"a Signature that is not well-formed", changed("</X509Data>", ""), "", "Signature element is not well-formed"},
        {"a document that is not well-formed", changed("</payee>", "</payer>"), "",
         "signed document is not well-formed"},
        {"no SignatureValue", changed("<SignatureValue>" + Between(good, "<SignatureValue>", "</SignatureValue>") +
                                          "</SignatureValue>", ""),
         "", "the Signature element lacks SignatureValue"},
        {"no DigestValue", changed("<DigestValue>" + Between(signedInfo, "<DigestValue>", "</DigestValue>") +
                                       "</DigestValue>", ""),
         "", "the Reference element lacks DigestValue"},
        {"no wrapper", changed("<XMLDigitalSignature>", ""), "", "does not start with <XMLDigitalSignature>"},
        {"no Signature", good.substr(0, good.find("<Signature ")) + "</XMLDigitalSignature>", "",
         "has no Signature element"},
    };
    for (const Case& c : cases) {
        testing_support::CommandResult r = Verify(c.wrapper, c.options);
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
        const size_t line = r.out.find("not valid: ");
        EXPECT_NE(line, std::string::npos) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.reason, line), std::string::npos) << c.name << "\n" << r.out;
    }
}

TEST_F(XmlsignVerify, UsageAndUnreadableFile) {
    struct Case {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"verify --at tomorrow x.xml", 2, "--at needs a time"},
        {"verify --codepage 99999 x.xml", 2, "unknown code page"},
        {"verify a.xml b.xml", 2, "give one FILE"},
        {"verify --bogus x.xml", 2, "unknown option --bogus"},
        {"verify " + (folder_.path() / "missing.xml").string(), 1, "cannot read"},
        {"verify --help", 0, "Exit status: 0 valid; 1 not valid"},
    };
    for (const Case& c : cases) {
        testing_support::CommandResult r = RunCommand(kXmlsign + " " + c.args + " 2>&1");
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
