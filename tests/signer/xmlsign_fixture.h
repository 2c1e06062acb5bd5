// XMLSign as a host calls it, with tracing on and the clock fixed: the Signing control is the
// test double (answers "U0lH" and "Q0VSVA==") unless a test registers the real one, and the
// temporary files of the signers go to a scratch directory.
#pragma once

#include <string>
#include <vector>

#include "tests/signer/fake_control.h"
#include "tests/signer/xmlsigning_fixture.h"

class XmlSignTest : public XmlSigningTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::u16string Sign(std::u16string& document, const std::u16string& keyStore) {
        return signer::clsXMLsigningTestAccess::XMLSign(signing_, document, keyStore);
    }
    // The trace messages (stamps left out); each block must open and close with its banners.
    std::vector<std::string> TraceMessages();

    FakeControl control_;
    testing_support::TempDir work_;

private:
    std::optional<testing_support::ScopedCwd> cwd_;
};

// The trace log of calls at the fixed clock: a start banner, one line per message, an end banner.
std::string TraceBlock(const std::vector<std::string>& messages);
// The messages the pipeline writes on a successful call around the signer's own lines.
std::vector<std::string> PipelineTrace(const std::vector<std::string>& signerLines);

// The parts of a signed document a verifier reads.
std::string SignedInfoIn(const std::string& wrapper);
std::string SignatureValueIn(const std::string& wrapper);
std::string CertificateIn(const std::string& wrapper);
