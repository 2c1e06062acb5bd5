// clsSmartCard against a test double registered under the control's class identifier: the
// automation errors and status texts a real control does not produce, the instance per call, and
// a control that is not registered at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "platform/com/hresult_text.h"
#include "platform/loader/loader.h"
#include "platform/runtime/error.h"
#include "platform/text/utf8.h"
#include "signer/globals.h"
#include "signing/identities.h"
#include "tests/signer/fake_control.h"
#include "tests/signer/smartcard_fixture.h"
#include "tests/support/com_registration.h"

namespace {

using Lines = std::vector<std::string>;

// The signed-info text given to every Sign call; the double logs the signing call with exactly
// this text, as kSigning spells it.
const std::string kData = "<SignedInfo><Reference URI=\"#17\"/></SignedInfo>";
const std::string kSigning = "signing(&\"" + kData + "\",&\"rsa-sha1\")";
// The HRESULT the double raises for scripted failures; the test of trap B expects it back as the
// error's number.
constexpr HRESULT kAutomationError = static_cast<HRESULT>(0x80004005u);

class SmartCardDoubleTest : public SmartCardTest {
protected:
    // Registering after the base SetUp puts the double under the control's class identifier, so
    // Sign creates the double.
    void SetUp() override {
        SmartCardTest::SetUp();
        control.Register();
    }
    FakeControl control;
};

// Two calls must give two numbered instances, each created, opened, used, closed and released
// before the next begins, with none left live afterwards. The signature and certificate come back
// as the double returned them, the data is unchanged, the trace repeats the success sequence once
// per call, and neither an error code nor a log appears.
TEST_F(SmartCardDoubleTest, EachCallCreatesOpensClosesAndReleasesItsOwnInstance) {
    for (int call = 1; call <= 2; ++call) {
        EXPECT_TRUE(Sign(text::FromUtf8(kData))) << "call " << call;
        EXPECT_EQ(control.live(), 0) << "call " << call;
    }
    const std::vector<std::string> steps = {"created", "openSession", kSigning, "getCertificate", "closeSession",
                                            "released"};
    Lines expected;
    for (const char* instance : {"1:", "2:"})
        for (const std::string& step : steps) expected.push_back(instance + step);
    EXPECT_EQ(control.Log(), expected);
    EXPECT_EQ(SignValue(), "U0lH");
    EXPECT_EQ(Certificate(), "Q0VSVA==");
    EXPECT_EQ(dataAfter_, text::FromUtf8(kData));
    Lines trace = SuccessTrace("U0lH", "Q0VSVA==");
    Lines twice = trace;
    twice.insert(twice.end(), trace.begin(), trace.end());
    EXPECT_EQ(TraceMessages(), twice);
    EXPECT_EQ(signer::glngErrorNumber, 0);
    EXPECT_FALSE(std::filesystem::exists(ErrorLogPath()));
}

// One failure scenario: script sets up the double, code is the expected glngErrorNumber, and calls
// lists instance 1's steps without the prefix.
struct DoubleRow {
    const char* name;
    void (*script)(FakeControl&);
    LONG code;
    Lines trace;          // the trace messages, in order
    std::string logText;  // the description in the one error-log line; none when empty
    Lines calls;          // the double's log of the one instance
    friend void PrintTo(const DoubleRow& r, std::ostream* os) { *os << r.name; }
};

class SmartCardDoubleFailure : public SmartCardDoubleTest, public ::testing::WithParamInterface<DoubleRow> {};

// glngErrorNumber is preset to 1, so a row's expected code proves that Sign wrote it; an expected
// error-log line always carries 909.
TEST_P(SmartCardDoubleFailure, ReturnsFalseWithTheCodeTraceLogAndCalls) {
    const DoubleRow& row = GetParam();
    row.script(control);
    signer::glngErrorNumber = 1;
    EXPECT_FALSE(Sign(text::FromUtf8(kData)));
    EXPECT_EQ(signer::glngErrorNumber, row.code);
    EXPECT_EQ(TraceMessages(), row.trace);
    EXPECT_EQ(ErrorLog(), row.logText.empty() ? "" : ErrorLine(909, row.logText));
    Lines calls;
    // The double prefixes each event with its instance number, and a failing Sign creates only the
    // first instance.
    for (const std::string& c : row.calls) calls.push_back("1:" + c);
    EXPECT_EQ(control.Log(), calls);
    EXPECT_EQ(control.live(), 0);
}

const char* kEntering = "Entering into clsIcrypto_signing.";
const char* kOpened = "Sign.OpenSession succeeded.";
const char* kSignStarted = "Calling Sign Data started.";
const char* kCertStarted = "Calling Get Certificate started.";
const char* kCloseStarted = "Calling Close Session started.";

// Trap A covers failures before a session is open, so closeSession is never called; trap B closes
// the session first. A status text that is not a number or lies outside LONG's range becomes 909
// with Type mismatch, while an in-range status, even a negative one, is copied as the code with no
// log line.
INSTANTIATE_TEST_SUITE_P(
    Rows, SmartCardDoubleFailure,
    ::testing::Values(
        // Trap A: no closeSession.
        DoubleRow{"OpenSessionRaises",
                  [](FakeControl& c) { c.fail(signing_ids::dispidOpenSession, kAutomationError, "Reader gone"); },
                  909, {kEntering, "Reader gone"}, "Reader gone", {"created", "openSession", "released"}},
        DoubleRow{"StatusTextNotANumberAfterAFailedOpen",
                  [](FakeControl& c) {
                      // A false openSession makes Sign ask getErrorCode for the status text.
                      c.answer(signing_ids::dispidOpenSession, "False");
                      c.answer(signing_ids::dispidGetErrorCode, "12a");
                  },
                  909, {kEntering, "Type mismatch"}, "Type mismatch",
                  {"created", "openSession", "getErrorCode", "released"}},
        DoubleRow{"StatusTextOutOfRange",
                  [](FakeControl& c) {
                      c.answer(signing_ids::dispidOpenSession, "False");
                      // This is one past LONG's maximum, so converting the status text overflows.
                      c.answer(signing_ids::dispidGetErrorCode, "2147483648");
                  },
                  909, {kEntering, "Type mismatch"}, "Type mismatch",
                  {"created", "openSession", "getErrorCode", "released"}},
        DoubleRow{"NegativeStatusTextIsCopied",
                  [](FakeControl& c) {
                      c.answer(signing_ids::dispidOpenSession, "False");
                      // This status is in range, so it becomes the code as it is, without a log
                      // line.
                      c.answer(signing_ids::dispidGetErrorCode, "-2147483647");
                  },
                  -2147483647, {kEntering}, "", {"created", "openSession", "getErrorCode", "released"}},
        // Trap B: closeSession first, then 909 and the log line.
        DoubleRow{"SigningRaises",
                  [](FakeControl& c) { c.fail(signing_ids::dispidSigning, kAutomationError, "Card removed"); },
                  909, {kEntering, kOpened, kSignStarted}, "Card removed",
                  {"created", "openSession", kSigning, "closeSession", "released"}},
        DoubleRow{"GetCertificateRaises",
                  [](FakeControl& c) { c.fail(signing_ids::dispidGetCertificate, kAutomationError, "No reader"); },
                  909, {kEntering, kOpened, kSignStarted, "Signature value is U0lH.", kCertStarted}, "No reader",
                  {"created", "openSession", kSigning, "getCertificate", "closeSession", "released"}},
        DoubleRow{"StatusTextNotANumberAfterAnEmptySignature",
                  [](FakeControl& c) {
                      // A null answer gives an empty signature, which Sign follows with
                      // getErrorCode before closing the session.
                      c.answer(signing_ids::dispidSigning, nullptr);
                      c.answer(signing_ids::dispidGetErrorCode, "");
                  },
                  909, {kEntering, kOpened, kSignStarted, "Signature value is ."}, "Type mismatch",
                  {"created", "openSession", kSigning, "getErrorCode", "closeSession", "released"}},
        DoubleRow{"EmptyCertificateCopiesTheStatus",
                  [](FakeControl& c) {
                      // An empty certificate also counts as a failure; the status 419 is then
                      // copied as the code.
                      c.answer(signing_ids::dispidGetCertificate, "");
                      c.answer(signing_ids::dispidGetErrorCode, "419");
                  },
                  419, {kEntering, kOpened, kSignStarted, "Signature value is U0lH.", kCertStarted,
                        "Certificate value is ."},
                  "", {"created", "openSession", kSigning, "getCertificate", "getErrorCode", "closeSession",
                       "released"}},
        // A closeSession that raises on its own path is trapped but not called a second time.
        DoubleRow{"CloseSessionRaisesAfterSuccess",
                  [](FakeControl& c) { c.fail(signing_ids::dispidCloseSession, kAutomationError, "Logout failed"); },
                  909, {kEntering, kOpened, kSignStarted, "Signature value is U0lH.", kCertStarted,
                        "Certificate value is Q0VSVA==.", kCloseStarted},
                  "Logout failed",
                  {"created", "openSession", kSigning, "getCertificate", "closeSession", "released"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An error raised while trap B handles another one is not trapped again: the caller gets it, and
// neither the code nor the error log has been touched yet, because the close comes first.
TEST_F(SmartCardDoubleTest, CloseSessionRaisingInsideTrapBReachesTheCaller) {
    // Signing fails into trap B, which calls closeSession first, and that second failure escapes.
    // The code preset to 5 shows that glngErrorNumber was never set and no log line was written.
    control.fail(signing_ids::dispidSigning, kAutomationError, "Card removed");
    control.fail(signing_ids::dispidCloseSession, kAutomationError, "Logout failed");
    signer::glngErrorNumber = 5;
    try {
        Sign(text::FromUtf8(kData));
        FAIL() << "the close's error was swallowed";
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.Number(), kAutomationError);
        EXPECT_EQ(e.Description(), u"Logout failed");
    }
    EXPECT_EQ(signer::glngErrorNumber, 5);
    EXPECT_FALSE(std::filesystem::exists(ErrorLogPath()));
    EXPECT_EQ(control.Log(), (Lines{"1:created", "1:openSession", "1:" + kSigning, "1:closeSession", "1:released"}));
}

TEST_F(SmartCardDoubleTest, AnErrorLogThatCannotBeWrittenReachesTheCaller) {
    // The open failure goes through trap A to the error log; with the folder lost, that write
    // raises to the caller after 909 is set and the instance is released.
    control.fail(signing_ids::dispidOpenSession, kAutomationError, "Reader gone");
    LoseFolder();
    EXPECT_THROW(Sign(text::FromUtf8(kData)), runtime::Error);
    EXPECT_EQ(signer::glngErrorNumber, 909);
    EXPECT_EQ(control.live(), 0);
}

// With no double registered, creation fails. The second trace message starts with
// REGDB_E_CLASSNOTREG's description and " (", and names the control's class identifier; that same
// text is the description of the 909 error-log line.
TEST_F(SmartCardTest, AControlThatIsNotRegisteredGives909WithTheCreationFailure) {
    EXPECT_FALSE(Sign(u"<SignedInfo/>"));
    EXPECT_EQ(signer::glngErrorNumber, 909);
    Lines trace = TraceMessages();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], kEntering);
    const std::string description = trace[1];
    EXPECT_EQ(description.rfind(com::DescribeHResult(REGDB_E_CLASSNOTREG) + " (", 0), 0u) << description;
    EXPECT_NE(description.find(GuidToString(signing_ids::kControlClsid)), std::string::npos) << description;
    EXPECT_EQ(ErrorLog(), ErrorLine(909, description));
}

}  // namespace
