// A successful XMLSign call with a PKCS#12 key file chosen and unlocked in the dialog: the trace
// log byte for byte (the key-file signer writes no lines of its own), a document that verifies,
// and the host's variable replaced.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "tests/signer/rsa_sha1_check.h"
#include "tests/signer/xmlsign_fixture.h"
#include "tests/support/com_registration.h"
#include "tests/support/run_command.h"
#include "tests/support/ui_script.h"

namespace {

namespace ts = testing_support;


// Adds key material to the base fixture. Each test gets a fresh self-signed certificate and a
// PKCS#12 file made with openssl in its own temporary directory.
class XmlSignKeyFile : public XmlSignTest {
protected:
    void SetUp() override {
        XmlSignTest::SetUp();
        // The key-file signer, dialog and Base64 modules are registered for each test, after the
        // base fixture's SetUp has run.
        for (const char* module : {"lib/KeyFileSigner.so", "lib/CommonDialog.so", "lib/Base64Lib.so"})
            ts::RegisterModule(ts::BuildPath(module));
        // Every openssl path below is this quoted directory plus a file name. Quoting keeps a
        // temporary path that contains spaces as one shell word.
        const std::string d = ts::ShellQuote(keys_.str()) + "/";
        // The backslash keeps the space in the subject inside one shell word. -nodes writes
        // key.pem unencrypted so the next command can read it without a password.
        ts::RunOrThrow("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "key.pem -out " + d +
                       "cert.pem -subj /CN=Key\\ File -days 2 -outform PEM");
        // Packs the key and certificate into key.p12 under the password "pw", which is the
        // password the UI script types into the dialog.
        ts::RunOrThrow("openssl pkcs12 -export -out " + d + "key.p12 -inkey " + d + "key.pem -in " + d +
                       "cert.pem -passout pass:pw");
        // A DER copy of the certificate: the exact bytes that the Base64 certificate in the
        // wrapper must decode to.
        ts::RunOrThrow("openssl x509 -in " + d + "cert.pem -outform DER -out " + d + "cert.der");
    }
    // Holds key.pem, cert.pem, key.p12 and cert.der for the duration of one test.
    ts::TempDir keys_;
};

TEST_F(XmlSignKeyFile, SignsTracesAndReplacesTheDocument) {
    // The dialog answers are taken in this order: open the file browser, pick key.p12, type the
    // password, confirm.
    ts::UiScript ui({"click cmdBrowse", "file " + keys_.str() + "/key.p12", "type txtPassword pw", "click cmdOK"});
    // The non-ASCII letters lie in U+00A0..U+00FF and the text has CR LF pairs, so VerifierDigest
    // can rebuild the digest byte for byte.
    const std::u16string original = u"<cheque number=\"9\">\r\n  <payee>Zo\u00EB M\u00FCller</payee>\r\n</cheque>";
    std::u16string document = original;
    const std::string wrapper = Utf8(Sign(document, u"keyfile"));
    // On failure, prints the status code and the error log so the cause is visible.
    ASSERT_FALSE(wrapper.empty()) << signing_.getErrorCode() << ErrorLog();
    EXPECT_EQ(signing_.getErrorCode(), 0);

    EXPECT_NE(document, original);
    EXPECT_EQ(DocumentInWrapper(wrapper), Utf8(document));
    EXPECT_EQ(VerifierDigest(DocumentInWrapper(wrapper)), DigestValueIn(wrapper));
    const std::string certificate = ts::BytesOfBase64(CertificateIn(wrapper));
    EXPECT_EQ(certificate, ts::ReadFile(keys_.path() / "cert.der"));
    EXPECT_TRUE(VerifiesRsaSha1(certificate, text::ToAnsi(text::FromUtf8(SignedInfoIn(wrapper))),
                                ts::BytesOfBase64(SignatureValueIn(wrapper))));

    // An empty list passed to PipelineTrace adds no signer lines to the expected trace.
    EXPECT_EQ(TraceLog(), TraceBlock(PipelineTrace({})));
    EXPECT_FALSE(std::filesystem::exists(ErrorLogPath()));
    // An empty result means the dialog never asked for more answers than the script supplied.
    EXPECT_TRUE(ui.Shown("ran out").empty());
}

}  // namespace
