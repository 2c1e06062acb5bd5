/*
 * Sets up a single-threaded COM apartment with signer tracing switched on for each smart-card
 * test, runs one clsSmartCard signing call through its clsIcrypto interface, and reads back the
 * two output variants and the trace log. SetUp must complete before Sign is called. TraceMessages
 * closes the trace log so the whole log can be read, and TearDown closes it only if that has not
 * happened yet. SuccessTrace builds the message sequence of a successful call, for comparison with
 * TraceMessages.
 */
#include "tests/signer/smartcard_fixture.h"

#include <gmock/gmock.h>

#include <sstream>

#include "platform/com_services/creation.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "signer/globals.h"
#include "signer/modGeneral.h"

void SmartCardTest::SetUp() {
    SignerTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // Tracing must be on for the signing call to write the lines that TraceMessages reads back.
    signer::gblnTrace = true;
    ASSERT_TRUE(signer::modGeneral::TraceOpen());
    // The flag is set only after TraceOpen succeeded, because a failed ASSERT returns early and
    // TearDown must not then close a log that never opened.
    traceOpen_ = true;
}

void SmartCardTest::TearDown() {
    if (traceOpen_) signer::modGeneral::TraceClose();
    // The outputs are released while COM is still initialised, before CoUninitialize below.
    signValue_ = com::Variant();
    certificate_ = com::Variant();
    CoUninitialize();
    SignerTest::TearDown();
}

bool SmartCardTest::Sign(const std::u16string& data) {
    dataAfter_ = data;
    algAfter_ = u"rsa-sha1";
    signer::clsSmartCard card;
    signer::clsIcrypto& signer = card;
    // The data and algorithm are passed as member variables so the test can see whether the call
    // changed them; put() hands over each variant as an out parameter.
    return signer.signing(dataAfter_, algAfter_, *signValue_.put(), *certificate_.put());
}

namespace {
// An output that was never set (VT_EMPTY) reads as empty text.
std::string TextOf(const VARIANT& v) {
    EXPECT_THAT(v.vt, testing::AnyOf(VT_BSTR, VT_EMPTY));
    return v.vt == VT_BSTR ? text::ToUtf8(text::View(v.bstrVal)) : std::string();
}
}  // namespace

std::string SmartCardTest::SignValue() const { return TextOf(signValue_.get()); }
std::string SmartCardTest::Certificate() const { return TextOf(certificate_.get()); }

std::vector<std::string> SmartCardTest::TraceMessages() {
    // Closing first puts the whole log in place before TraceLog reads it, and clearing the flag
    // stops TearDown from closing it a second time.
    if (traceOpen_) {
        signer::modGeneral::TraceClose();
        traceOpen_ = false;
    }
    const std::string stamp = "09/Dec/2003 17:05:09 ";
    std::vector<std::string> messages;
    std::istringstream in(TraceLog());
    for (std::string line; std::getline(in, line, '\n');) {
        // Strips the carriage return of a CRLF line ending so messages compare without it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // rfind with position 0 is a prefix test: a stamped line such as the stamp followed by
        // "Close Session succeeded." yields just "Close Session succeeded.".
        if (line.rfind(stamp, 0) == 0) messages.push_back(line.substr(stamp.size()));
        else EXPECT_EQ(line.rfind("-----", 0), 0u) << "neither a banner nor a stamped line: " << line;
    }
    return messages;
}

std::vector<std::string> SuccessTrace(const std::string& signature, const std::string& certificate) {
    return {"Entering into clsIcrypto_signing.",
            "Sign.OpenSession succeeded.",
            "Calling Sign Data started.",
            "Signature value is " + signature + ".",
            "Calling Get Certificate started.",
            "Certificate value is " + certificate + ".",
            "Calling Close Session started.",
            "Close Session succeeded."};
}
