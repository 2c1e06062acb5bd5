/*
 * Supplies the shared steps of the clsXMLsigning tests and the helpers that read a signed wrapper
 * back. SetUp and TearDown bracket each test: COM is started, the algorithm names are set, the DOM
 * module is registered, and afterwards the text-length limit is reset and COM is shut down.
 * SignedDocument runs the signing steps in their required order: reference, SignedInfo, Signature,
 * then wrapping. Fixed placeholder texts stand in for the signature and certificate. The free
 * functions cut the document and DigestValue out of a wrapper string, and VerifierDigest
 * recomputes the digest independently, as a receiver would, so the two can be compared.
 */
#include "tests/signer/xmlsigning_fixture.h"

#include <openssl/sha.h>

#include <stdexcept>

#include "platform/com_services/creation.h"
#include "platform/text/utf8.h"
#include "signer/text_join.h"
#include "tests/support/com_registration.h"

// The algorithm names must be set before any step runs, because a signing call sets them before
// the steps.
void XmlSigningTest::SetUp() {
    SignerTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    Access::SetAlgorithms(signing_);
    testing_support::RegisterModule(XMLDOM_MODULE);
}

void XmlSigningTest::TearDown() {
    // Resets the limit to 0 so that a limit set by one test does not carry over to the next.
    signer::SetMaxTextLengthForTesting(0);
    // Matches the CoInitializeEx in SetUp.
    CoUninitialize();
    SignerTest::TearDown();
}

std::u16string XmlSigningTest::SignedDocument(std::u16string& document) {
    std::u16string reference = Access::CreateRefernceElement(signing_, document);
    // An empty reference means the step failed, so the later steps are skipped. The document may
    // still have been replaced by then.
    if (reference.empty()) return {};
    std::u16string signedInfo = Access::CreateSignedInfoElement(signing_, reference);
    // Placeholder texts take the place of the signature value and certificate, because these tests
    // check only structure and digest.
    std::u16string signature = Access::createSignatureElement(signing_, signedInfo, u"SIG", u"CERT");
    return Access::XMLSignDocument(signing_, document, signature);
}

std::string Utf8(std::u16string_view text) { return text::ToUtf8(text); }

// The wrapper must begin with its opening tag. The document is everything between that tag and the
// first "<Signature xmlns=". Anything else throws, with the wrapper in the message.
std::string DocumentInWrapper(const std::string& wrapper) {
    const std::string open = "<XMLDigitalSignature>";
    size_t end = wrapper.find("<Signature xmlns=");
    if (wrapper.rfind(open, 0) != 0 || end == std::string::npos) throw std::runtime_error("not a wrapper: " + wrapper);
    return wrapper.substr(open.size(), end - open.size());
}

std::string DigestValueIn(const std::string& wrapper) {
    size_t start = wrapper.find("<DigestValue>") + std::string("<DigestValue>").size();
    return wrapper.substr(start, wrapper.find("</DigestValue>") - start);
}

// Removes a CR only when an LF follows, together with that LF, so "a\r\nb" becomes "ab". The rest
// is taken as code page 1252 bytes, hashed with SHA-1 and Base64-encoded. The 20 digest bytes give
// 28 characters.
std::string VerifierDigest(const std::string& document) {
    std::string kept;
    for (size_t i = 0; i < document.size(); ++i) {
        if (document[i] == '\r' && i + 1 < document.size() && document[i + 1] == '\n') ++i;
        else kept += document[i];
    }
    // Code page 1252 bytes of the test documents: ASCII, and U+00A0..U+00FF as themselves.
    std::string bytes;
    for (char16_t c : text::FromUtf8(kept)) {
        // Throws on any character above U+00FF or in U+0080..U+009F, because the direct byte copy
        // holds only for the range allowed here.
        if (c >= 0x100 || (c >= 0x80 && c < 0xA0)) throw std::runtime_error("outside the test's code page subset");
        bytes += static_cast<char>(c);
    }
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return testing_support::Base64Of(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}
