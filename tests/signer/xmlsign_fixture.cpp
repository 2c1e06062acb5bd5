/*
 * Drives XmlSignTest. SetUp turns tracing on, registers the fake control and makes the scratch
 * directory the working directory, and TearDown undoes these and clears an injected
 * signer-creation error. TraceMessages reads the log back and checks its banners and CR LF line
 * ends; TraceBlock and PipelineTrace build the expected text, and the *In functions cut the parts
 * out of a signed wrapper.
 */
#include "tests/signer/xmlsign_fixture.h"

#include <sstream>

#include "signer/globals.h"
#include "signer/signers.h"

namespace {

// The stamp the fixed clock puts before every step line.
const std::string kStamp = "09/Dec/2003 17:05:09 ";
// kRule, kStarted and kClosed are each 67 characters long, so both banners have the same length.
const std::string kRule(67, '-');
const std::string kStarted = "----------------Tracing for this iteration is started.-------------";
const std::string kClosed = "----------------Tracing for this iteration is closed.--------------";

// Returns the text between the first open and the next close after it; a missing tag gives a "(no
// ...)" marker, so a failed comparison names the missing tag.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    const size_t start = text.find(open);
    if (start == std::string::npos) return "(no " + open + ")";
    const size_t end = text.find(close, start + open.size());
    return end == std::string::npos ? "(no " + close + ")" : text.substr(start + open.size(), end - start - open.size());
}

}  // namespace

void XmlSignTest::SetUp() {
    XmlSigningTest::SetUp();
    signer::gblnTrace = true;
    control_.Register();
    // Made last, so the signers' temporary files land in work_.
    cwd_.emplace(work_.path());
}

void XmlSignTest::TearDown() {
    // Cleared so an injected creation error never reaches the next test.
    cwd_.reset();
    signer::SetSignerCreationErrorForTesting(std::nullopt);
    XmlSigningTest::TearDown();
}

std::vector<std::string> XmlSignTest::TraceMessages() {
    std::vector<std::string> messages;
    std::istringstream in(TraceLog());
    // Counts the rule, title and rule lines of a banner, and returns to 0 after the third, so
    // stamped lines are accepted only between banners.
    int banner = 0;  // line within a banner
    for (std::string line; std::getline(in, line, '\n');) {
        // getline splits at LF only, leaving each line's CR at its end.
        EXPECT_EQ(line.empty() ? ' ' : line.back(), '\r') << "a line ends with CR LF: " << line;
        if (!line.empty()) line.pop_back();
        if (line == kRule || line == kStarted || line == kClosed) {
            banner = (banner + 1) % 3;
            continue;
        }
        EXPECT_EQ(banner, 0) << "a step line inside a banner: " << line;
        if (line.rfind(kStamp, 0) == 0) messages.push_back(line.substr(kStamp.size()));
        else ADD_FAILURE() << "neither a banner nor a stamped line: " << line;
    }
    return messages;
}

std::string TraceBlock(const std::vector<std::string>& messages) {
    std::string text = kRule + "\r\n" + kStarted + "\r\n" + kRule + "\r\n";
    for (const std::string& m : messages) text += kStamp + m + "\r\n";
    return text + kRule + "\r\n" + kClosed + "\r\n" + kRule + "\r\n";
}

std::vector<std::string> PipelineTrace(const std::vector<std::string>& signerLines) {
    std::vector<std::string> lines = {"Digest Algorithm is sha1, Sign Algorithm is rsa-sha1",
                                      "Calling Check Input Data.",
                                      "Call CreateRefernceElement Function.",
                                      "Call CreateRefernceElement Function Succeeded.",
                                      "Call CreateSignedInfoElement Function.",
                                      "Call CreateSignedInfoElement Function Succeeded.",
                                      "Call Crypto.Signing function."};
    // The signer's own lines go between "Call Crypto.Signing function." and its "Succeeded" line.
    lines.insert(lines.end(), signerLines.begin(), signerLines.end());
    for (const char* line : {"Call Crypto.Signing function Succeeded.", "Call createSignatureElement function.",
                             "Call createSignatureElement function Succeeded.", "Call XMLSignDocument function.",
                             "Call XMLSignDocument function Succeeded."})
        lines.push_back(line);
    return lines;
}

std::string SignedInfoIn(const std::string& wrapper) {
    return "<SignedInfo>" + Between(wrapper, "<SignedInfo>", "</SignedInfo>") + "</SignedInfo>";
}
std::string SignatureValueIn(const std::string& wrapper) {
    return Between(wrapper, "<SignatureValue>", "</SignatureValue>");
}
std::string CertificateIn(const std::string& wrapper) {
    return Between(wrapper, "<X509Certificate>", "</X509Certificate>");
}
