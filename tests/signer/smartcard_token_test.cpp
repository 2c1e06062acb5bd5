// clsSmartCard with the real Signing control, found through the registry as any host finds it:
// against SoftHSM2 for the signature, and against the scriptable Cryptoki module for the token's
// failures. The control's calls are read from the Cryptoki module's own log.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/text/codepage.h"
#include "signer/globals.h"
#include "tests/signer/rsa_sha1_check.h"
#include "tests/signer/smartcard_fixture.h"
#include "tests/signing/mock_token.h"
#include "tests/support/com_registration.h"
#include "tests/support/run_command.h"
#include "tests/support/softhsm_token.h"
#include "tests/support/ui_script.h"

namespace ts = testing_support;
using Lines = std::vector<std::string>;

namespace {


// Member order matters: work_ is built before cwd_, so the temporary directory exists when cwd_
// moves into it, and cwd_ is destroyed first.
class SmartCardSoftHsmTest : public SmartCardTest {
protected:
    void SetUp() override {
        SmartCardTest::SetUp();
        // The Signing and Base64Lib modules are registered before the signing component is pointed
        // at the SoftHSM module.
        ts::RunOrThrow(ts::BuildPath("bin/regsvr") + " " + ts::BuildPath("lib/Signing.so") + " " +
                       ts::BuildPath("lib/Base64Lib.so"));
        ts::SetSigningComponent(ts::kSoftHsmModule);
    }
    ts::SoftHsmToken token_{true};
    ts::TempDir work_;
    ts::ScopedCwd cwd_{work_.path()};
};

TEST_F(SmartCardSoftHsmTest, TheSignatureVerifiesOverTheTextWithTheReturnedCertificate) {
    // Answers the PIN prompt by typing 1234 into control 201 and clicking OK.
    ts::UiScript ui({"type 201 1234", "click OK"});
    // A SignedInfo-like text with a character outside ASCII: the token signs its code page bytes.
    const std::u16string text =
        u"<SignedInfo><CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\">"
        u"</CanonicalizationMethod><Reference URI=\"#4711\"><DigestValue>Zo\u00EB+M\u00FCller=</DigestValue>"
        u"</Reference></SignedInfo>";
    ASSERT_TRUE(Sign(text));
    EXPECT_EQ(signer::glngErrorNumber, 0);

    // The certificate comes back as Base64; its decoded bytes must equal the token's DER
    // certificate file.
    const std::string certificate = ts::BytesOfBase64(Certificate());
    EXPECT_EQ(certificate, ts::ReadFile(token_.certificateDerPath()));
    // The check runs over the code-page bytes of the text, not its UTF-16 form, because those are
    // the bytes the token signs.
    EXPECT_TRUE(VerifiesRsaSha1(certificate, text::ToAnsi(text), ts::BytesOfBase64(SignValue())));
    EXPECT_EQ(TraceMessages(), SuccessTrace(SignValue(), Certificate()));
    // No transcript line carries "ran out", so the script answered every prompt it was shown.
    EXPECT_EQ(ui.Shown("ran out").size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(ErrorLogPath()));
}

// One failure case: the UI lines, how many keys and certificates the scriptable token holds, the
// expected status code, signature output, trace messages, and Cryptoki calls.
struct TokenRow {
    const char* name;
    Lines ui;
    unsigned long keys, certificates;
    LONG code;
    std::string signValue;
    Lines trace;
    Lines cryptokiCalls;  // every call the control made, in order
    // Prints only the row name, so failure messages identify the row instead of dumping every
    // field.
    friend void PrintTo(const TokenRow& r, std::ostream* os) { *os << r.name; }
};

class SmartCardMockTokenTest : public SmartCardTest, public ::testing::WithParamInterface<TokenRow> {
protected:
    void SetUp() override {
        SmartCardTest::SetUp();
        ts::RegisterModule(ts::BuildPath("lib/Signing.so"));
        ts::RegisterModule(ts::BuildPath("lib/Base64Lib.so"));
    }
    ts::MockToken token_;
    ts::TempDir work_;
    ts::ScopedCwd cwd_{work_.path()};
};

TEST_P(SmartCardMockTokenTest, FailsWithTheControlsCode) {
    const TokenRow& row = GetParam();
    // The object counts are set before Sign, so the token's searches during the call find exactly
    // these numbers.
    token_.setObjects(row.keys, row.certificates);
    ts::UiScript ui(row.ui);
    EXPECT_FALSE(Sign(u"<SignedInfo/>"));
    EXPECT_EQ(signer::glngErrorNumber, row.code);
    EXPECT_EQ(SignValue(), row.signValue);
    EXPECT_EQ(TraceMessages(), row.trace);
    EXPECT_EQ(token_.Names(), row.cryptokiCalls);
    EXPECT_FALSE(std::filesystem::exists(ErrorLogPath()));
}

// The scriptable module's signature of "<SignedInfo/>" (13 bytes): 128 bytes counting up from 13.
std::string MockSignature() {
    // Builds bytes 13 through 140, one per index: the first byte is 13 and the 128th is 13 + 127 =
    // 140.
    std::string bytes;
    for (int i = 0; i < 128; ++i) bytes.push_back(static_cast<char>(13 + i));
    return ts::Base64Of(bytes);
}

// Each row's Cryptoki calls begin with these four, with C_GetSlotList called twice.
const Lines kOpen = {"C_Initialize", "C_GetSlotList", "C_GetSlotList", "C_OpenSession"};
const Lines kLogin = {"type 201 1234", "click OK"};

// Concatenates the parts in order; for example, Join({{"a"}, {"b", "c"}}) gives a, b, c.
Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The cancelled PIN dialog closes the session without C_Login; the row without a key stops after
// the first object search; the row without a certificate signs, then fails on the second search.
// All three rows end with C_CloseSession and C_Finalize, and each instance is named after its row.
INSTANTIATE_TEST_SUITE_P(
    Rows, SmartCardMockTokenTest,
    ::testing::Values(
        TokenRow{"PinDialogCancelled", {"click Cancel"}, 1, 1, 444, "",
                 {"Entering into clsIcrypto_signing."},
                 Join({kOpen, {"C_CloseSession", "C_Finalize"}})},
        TokenRow{"NoPrivateKey", kLogin, 0, 1, 418, "",
                 {"Entering into clsIcrypto_signing.", "Sign.OpenSession succeeded.", "Calling Sign Data started.",
                  "Signature value is ."},
                 Join({kOpen, {"C_Login", "C_FindObjectsInit", "C_FindObjects", "C_FindObjectsFinal", "C_Logout",
                               "C_CloseSession", "C_Finalize"}})},
        TokenRow{"KeyButNoCertificate", kLogin, 1, 0, 419, MockSignature(),
                 {"Entering into clsIcrypto_signing.", "Sign.OpenSession succeeded.", "Calling Sign Data started.",
                  "Signature value is " + MockSignature() + ".", "Calling Get Certificate started.",
                  "Certificate value is ."},
                 Join({kOpen, {"C_Login", "C_FindObjectsInit", "C_FindObjects", "C_FindObjectsFinal", "C_SignInit",
                               "C_Sign", "C_FindObjectsInit", "C_FindObjects", "C_FindObjectsFinal", "C_Logout",
                               "C_CloseSession", "C_Finalize"}})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
