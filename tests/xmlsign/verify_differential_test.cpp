// xmlsign verify against a check of its own on a corpus of mutated wrappers. The check shares no
// code with verify: it takes the wrapper apart by the signer's fixed pieces with a regular
// expression, checks the Id with xmllint, the digest, the signature and the certificate chain with
// the openssl command line, and that the document reads as signed by comparing the canonical
// forms xmllint gives of it as received and as digested. Both must give the same verdict.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/xmlsign/verify_fixture.h"

namespace {

using testing_support::RunCommand;
using testing_support::ShellQuote;
using verify_fixture::Between;
using verify_fixture::TheKeys;
using verify_fixture::XmlsignVerify;

const std::string kNs = R"re(http://www\.w3\.org/2000/09/xmldsig#)re";
// The wrapper as the signer writes it; white space may stand where verify allows it too, between
// the Signature's elements outside SignedInfo, inside their tags and in the base64 texts.
const std::regex kWrapper(
    R"re(^<XMLDigitalSignature>([\s\S]*)<Signature\s+xmlns\s*=\s*")re" + kNs + R"re("\s*>\s*)re" +
    R"re((<SignedInfo><SignatureMethod Algorithm=")re" + kNs +
    R"re(rsa-sha1"></SignatureMethod><Reference URI="([^"]*)"><DigestMethod Algorithm=")re" + kNs +
    R"re(sha1"></DigestMethod><DigestValue>([^<]*)</DigestValue></Reference></SignedInfo>))re" +
    R"re(\s*<SignatureValue\s*>([A-Za-z0-9+/=\s]*)</SignatureValue\s*>\s*<KeyInfo\s*>\s*<X509Data\s*>\s*)re" +
    R"re(<X509Certificate\s*>([A-Za-z0-9+/=\s]*)</X509Certificate\s*>\s*</X509Data\s*>\s*</KeyInfo\s*>\s*)re" +
    R"re(</Signature\s*>\s*</XMLDigitalSignature>\s*$)re");

std::string Without(std::string text, const std::string& what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

std::string WithoutWhiteSpace(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

// Strict base64: whole groups of four, "=" only at the end.
bool IsBase64(const std::string& text) {
    static const std::regex strict("^([A-Za-z0-9+/]{4})*([A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$");
    return std::regex_match(text, strict);
}

// The independent check, in files of one folder.
class Check {
public:
    explicit Check(const std::string& folder) : d_(folder + "/") {}

    // Whether the wrapper is valid; *why names the first thing that is not.
    bool Valid(const std::string& wrapper, std::string* why) {
        std::smatch m;
        if (!std::regex_match(wrapper, m, kWrapper)) return Not("not the signer's layout", why);
        const std::string document = m[1], signedInfo = m[2], uri = m[3], digest = m[4];
        const std::string signature = WithoutWhiteSpace(m[5]), certificate = WithoutWhiteSpace(m[6]);
        Write("document.xml", document);
        Write("digested.xml", Without(document, "\r\n"));
        Write("signedinfo.bin", signedInfo);
        if (Run("xmllint --noout --nonet " + Path("document.xml")).status != 0) return Not("not well-formed", why);
        if (Run("xmllint --xpath 'string(/*/@Id)' " + Path("document.xml")).out != uri + "\n") return Not("Id", why);
        if (Run("openssl dgst -sha1 -binary " + Path("digested.xml") + " | openssl base64 -A").out != digest)
            return Not("digest", why);
        const auto c14n = [&](const std::string& file) -> std::string {
            testing_support::CommandResult r = Run("xmllint --nonet --c14n " + Path(file));
            return r.status == 0 ? std::regex_replace(r.out, std::regex(">[ \t\n]*<"), "><") : "refused";
        };
        if (c14n("document.xml") != c14n("digested.xml")) return Not("reads differently", why);
        if (!IsBase64(signature) || !IsBase64(certificate)) return Not("base64", why);
        Write("signature.b64", signature);
        Write("certificate.b64", certificate);
        if (Run("openssl base64 -d -A -in " + Path("signature.b64") + " -out " + Path("signature.bin")).status != 0 ||
            Run("openssl base64 -d -A -in " + Path("certificate.b64") + " | openssl x509 -inform DER -out " +
                Path("certificate.pem")).status != 0 ||
            Run("openssl x509 -in " + Path("certificate.pem") + " -pubkey -noout -out " + Path("key.pem")).status != 0)
            return Not("certificate", why);
        if (Run("openssl dgst -sha1 -verify " + Path("key.pem") + " -signature " + Path("signature.bin") + " " +
                Path("signedinfo.bin")).status != 0)
            return Not("signature", why);
        if (Run("openssl verify -CAfile " + TheKeys().Path("ca.pem") + " " + Path("certificate.pem")).status != 0)
            return Not("chain", why);
        return true;
    }

private:
    static bool Not(const char* what, std::string* why) {
        *why = what;
        return false;
    }
    std::string Path(const std::string& name) const { return ShellQuote(d_ + name); }
    void Write(const std::string& name, const std::string& content) const {
        testing_support::WriteFile(d_ + name, content);
    }
    static testing_support::CommandResult Run(const std::string& command) { return RunCommand(command + " 2>/dev/null"); }

    std::string d_;
};

class VerifyDifferential : public XmlsignVerify {};

TEST_F(VerifyDifferential, VerdictsAgreeOnMutatedWrappers) {
    const std::string good = Wrapper(
        u"<cheque no=\"17\">\r\n  <payee>Ann</payee>\r\n  <amount Currency=\"EUR\">12.50</amount>\r\n"
        u"  <?note a?>\r\n  <memo>x</memo><!--c--><?z ?>\r\n</cheque>");
    struct Case {
        std::string name;
        std::string wrapper;
    };
    std::vector<Case> corpus = {{"the signer's wrapper", good}};
    std::mt19937 random(23);
    auto at = [&](size_t size) { return std::uniform_int_distribution<size_t>(0, size)(random); };
    const std::string characters = "aZ09+/= \r\n<>\"'&!?-#";
    const char* const snippets[] = {"\r\n", "\r\n", "<!---->", "<?x?>", "<![CDATA[]]>", " ", "\n", "&amp;", "<a/>"};
    for (int i = 0; i < 60; ++i) {
        std::string w = good;
        std::string name;
        const size_t p = at(w.size() - 1);
        switch (i % 3) {
            case 0:
                name = std::string("insert ") + snippets[i / 3 % std::size(snippets)];
                w.insert(p, snippets[i / 3 % std::size(snippets)]);
                break;
            case 1:
                w[p] = characters[at(characters.size() - 1)];
                name = "replace";
                break;
            default:
                w.erase(p, 1);
                name = "delete";
                break;
        }
        corpus.push_back({name + " at " + std::to_string(p), w});
    }
    const std::string certificate = Between(good, "<X509Certificate>", "</X509Certificate>");
    std::string other = good;
    other.replace(other.find(certificate), certificate.size(), TheKeys().CertificateBase64("other.pem"));
    corpus.push_back({"another certificate", other});
    std::string lines = good;
    lines.replace(lines.find(certificate), certificate.size(), certificate.substr(0, 64) + "\r\n" + certificate.substr(64));
    corpus.push_back({"a line break in the certificate", lines});

    Check check(folder_.path().string());
    int valid = 0;
    for (const Case& c : corpus) {
        std::string why;
        const bool expected = check.Valid(c.wrapper, &why);
        testing_support::CommandResult r = Verify(c.wrapper, "--trusted " + TheKeys().Path("ca.pem"));
        EXPECT_EQ(r.status, expected ? 0 : 1) << c.name << " (the check: " << (expected ? "valid" : why) << ")\n"
                                              << r.out << "\n" << c.wrapper;
        valid += expected ? 1 : 0;
    }
    EXPECT_GE(valid, 3) << "the corpus holds too few valid wrappers to compare";
}

}  // namespace
