/*
 * Makes the keys and certificates the verify tests share, builds signed wrappers, and runs the
 * xmlsign binary on them. TheKeys creates one Keys on first use, and its constructor generates
 * every key and certificate with the openssl command line in a temporary folder. Wrapper drives
 * the component's own steps through Access (the Reference, SignedInfo and Signature elements, then
 * the signed document) and signs SignedInfo's ANSI bytes with SignBase64. Verify writes the
 * wrapper to one file in the test's folder, overwriting it on each call, and returns xmlsign
 * verify's status with stderr merged into stdout.
 */
#include "tests/xmlsign/verify_fixture.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "tests/support/com_registration.h"

namespace verify_fixture {

using testing_support::RunOrThrow;

namespace {

// The xmlsign binary in the build tree that each Verify call runs.
const std::string kXmlsign = std::string(CS_BUILD_DIR) + "/bin/xmlsign";

// Deleters that let unique_ptr free the OpenSSL objects on every return or throw in SignBase64.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

// Each command goes through RunOrThrow, so a failing openssl call stops the fixture instead of
// leaving a file missing.
Keys::Keys() {
    const std::string d = dir_.str();
    auto req = [&](const std::string& args) { RunOrThrow("openssl req -newkey rsa:2048 -nodes " + args); };
    req("-x509 -days 3650 -keyout " + d + "/ca.key -out " + d + "/ca.pem -subj /CN=Cheque-Test-CA");
    req("-x509 -days 3650 -keyout " + d + "/other.key -out " + d + "/other.pem -subj /CN=Someone-Else");
    // A request rather than a self-signed certificate, so that the CA can issue the signer's
    // certificate in the next step.
    req("-keyout " + d + "/signer.key -out " + d + "/signer.csr -subj /CN=Cheque-Signer");
    RunOrThrow("openssl x509 -req -in " + d + "/signer.csr -CA " + d + "/ca.pem -CAkey " + d +
               "/ca.key -CAcreateserial -days 3650 -out " + d + "/signer.pem");
    // A self-signed signer; the signer's key in a certificate only for signing certificates; a
    // certificate of an EC key.
    req("-x509 -days 3650 -keyout " + d + "/self.key -out " + d + "/self.pem -subj /CN=Cheque-Self");
    // Reuses signer.key, so a signature made with the signer's key matches this certificate. Only
    // the critical keyCertSign usage sets it apart, and verify must refuse it for signing
    // documents.
    RunOrThrow("openssl req -x509 -days 3650 -key " + d + "/signer.key -out " + d +
               "/certsign.pem -subj /CN=Cert-Signer-Only -addext keyUsage=critical,keyCertSign");
    // A P-256 key, used where verify must refuse a key that is not RSA.
    RunOrThrow("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 3650 -keyout " + d +
               "/ec.key -out " + d + "/ec.pem -subj /CN=Cheque-EC");
}

std::string Keys::CertificateBase64(const std::string& name) const {
    // DER bytes as base64, the same conversion EditedCertificate applies.
    return testing_support::Base64Of(RunOrThrow("openssl x509 -in " + Path(name) + " -outform DER"));
}

// A function-local static, built on the first call and then shared by every test. All the tests
// therefore use the same keys.
const Keys& TheKeys() {
    static const Keys keys;
    return keys;
}

std::string SignBase64(const std::string& keyFile, const std::string& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(keyFile.c_str(), "r"), std::fclose);
    if (!f) throw std::runtime_error("cannot open " + keyFile);
    // No password callback or passphrase is passed, so the key file must be unencrypted, as -nodes
    // writes it. A null key leads to the "cannot sign" throw below.
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    size_t length = 0;
    // The first EVP_DigestSign call, with a null buffer, only reports the largest signature
    // length. EVP_sha1 with an RSA key gives PKCS #1 v1.5 by default.
    if (!key || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size()) != 1)
        throw std::runtime_error("cannot sign");
    std::string signature(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1)
        throw std::runtime_error("cannot sign");
    // The second call sets length to the bytes actually written, which may be fewer than the first
    // call reported.
    signature.resize(length);
    return testing_support::Base64Of(signature);
}

void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no " + from + " in " + text);
    text.replace(at, from.size(), to);
}

// Returns the text after the first `open`, up to the next `close`, without either tag. For
// example, Between("<a>x</a>", "<a>", "</a>") gives "x".
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    size_t start = text.find(open) + open.size();
    return text.substr(start, text.find(close, start) - start);
}

std::string XmlsignVerify::Wrapper(std::u16string document, const std::string& certificate, const std::string& key) {
    // Each step feeds the next: the document gives the Reference, the Reference gives SignedInfo,
    // and SignedInfo gives the signed bytes.
    std::u16string reference = Access::CreateRefernceElement(signing_, document);
    std::u16string signedInfo = Access::CreateSignedInfoElement(signing_, reference);
    // SignedInfo is signed in its ANSI bytes under the current code page, which SetACP can change.
    // The base64 signature and certificate are turned into UTF-16 for the component.
    std::u16string signature = Access::createSignatureElement(
        signing_, signedInfo, text::FromUtf8(SignBase64(TheKeys().Path(key), text::ToAnsi(signedInfo))),
        text::FromUtf8(TheKeys().CertificateBase64(certificate)));
    return Utf8(Access::XMLSignDocument(signing_, document, signature));
}

// Options go to the command line unquoted, so a test can pass several options in one string. Only
// the file path is quoted.
testing_support::CommandResult XmlsignVerify::Verify(const std::string& wrapper, const std::string& options) {
    // The same file name on every call, so each Verify replaces the wrapper of the call before.
    const auto file = folder_.path() / "signed.xml";
    testing_support::WriteFile(file, wrapper);
    return testing_support::RunCommand(kXmlsign + " verify " + options + " " +
                                       testing_support::ShellQuote(file.string()) + " 2>&1");
}

}  // namespace verify_fixture
