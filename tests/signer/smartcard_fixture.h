// clsSmartCard driven as the pipeline drives it: an initialised thread, tracing on with the trace
// log open, and the two outputs of one call kept for the test to read.
#pragma once

#include <string>
#include <vector>

#include "platform/com/variant_owner.h"
#include "signer/clsSmartCard.h"
#include "tests/signer/signer_fixture.h"

class SmartCardTest : public SignerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One call of clsSmartCard.signing with "rsa-sha1"; the outputs land in signValue_ and
    // certificate_. Errors that escape the call travel on to the test.
    bool Sign(const std::u16string& data);
    // The outputs as UTF-8; one that was never set reads as empty.
    std::string SignValue() const;
    std::string Certificate() const;
    // The messages of the trace lines written so far (stamps and banners left out).
    std::vector<std::string> TraceMessages();

    std::u16string dataAfter_;  // the caller's text variables after the call
    std::u16string algAfter_;
    com::Variant signValue_;
    com::Variant certificate_;

private:
    bool traceOpen_ = false;
};

// The trace messages of a successful call that returned these two texts.
std::vector<std::string> SuccessTrace(const std::string& signature, const std::string& certificate);
