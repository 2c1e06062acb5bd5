// Successful XMLSign calls with tracing on: the trace log byte for byte at the fixed clock, a
// returned document that verifies as a receiver checks it, and the host's variable replaced by
// the document that the wrapper holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "signer/globals.h"
#include "tests/signer/rsa_sha1_check.h"
#include "tests/signer/smartcard_fixture.h"
#include "tests/signer/xmlsign_fixture.h"
#include "tests/signing/mock_token.h"
#include "tests/support/com_registration.h"
#include "tests/support/run_command.h"
#include "tests/support/softhsm_token.h"
#include "tests/support/ui_script.h"

namespace {

namespace ts = testing_support;

const std::u16string kCheque =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cheque number=\"000417\">\r\n"
    u"  <payee>Zo\u00EB M\u00FCller</payee>\r\n  <amount currency=\"EUR\">1250.00</amount>\r\n</cheque>";


// What a receiver checks: the digest of the wrapped document and the signature over SignedInfo.
void ExpectVerifies(const std::string& wrapper, const std::string& certificateDer) {
    EXPECT_EQ(VerifierDigest(DocumentInWrapper(wrapper)), DigestValueIn(wrapper));
    const std::string certificate = ts::BytesOfBase64(CertificateIn(wrapper));
    EXPECT_EQ(certificate, certificateDer);
    EXPECT_TRUE(VerifiesRsaSha1(certificate, text::ToAnsi(text::FromUtf8(SignedInfoIn(wrapper))),
                                ts::BytesOfBase64(SignatureValueIn(wrapper))));
}

class XmlSignToken : public XmlSignTest {
protected:
    void SetUp() override {
        XmlSignTest::SetUp();
        ts::RunOrThrow(ts::BuildPath("bin/regsvr") + " " + ts::BuildPath("lib/Signing.so") + " " +
                       ts::BuildPath("lib/Base64Lib.so"));
        ts::SetSigningComponent(ts::kSoftHsmModule);
    }
    ts::SoftHsmToken token_{true};
};

TEST_F(XmlSignToken, SignsTracesAndReplacesTheDocument) {
    ts::UiScript ui({"type 201 1234", "click OK"});
    std::u16string document = kCheque;
    const std::string wrapper = Utf8(Sign(document, u"SMARTCARD"));
    ASSERT_FALSE(wrapper.empty()) << signer::glngErrorNumber;
    EXPECT_EQ(signing_.getErrorCode(), 0);

    EXPECT_NE(document, kCheque);
    EXPECT_NE(Utf8(document).find(" Id=\"#"), std::string::npos) << Utf8(document);
    EXPECT_EQ(DocumentInWrapper(wrapper), Utf8(document));
    ExpectVerifies(wrapper, ts::ReadFile(token_.certificateDerPath()));

    EXPECT_EQ(TraceLog(), TraceBlock(PipelineTrace(SuccessTrace(SignatureValueIn(wrapper), CertificateIn(wrapper)))));
    EXPECT_FALSE(std::filesystem::exists(ErrorLogPath()));
    EXPECT_TRUE(ui.Shown("ran out").empty());
}

}  // namespace
