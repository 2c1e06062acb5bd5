// The checks of a signed document, one after another as its receiver must make them, stopping at
// the first that fails: the wrapper in the signer's layout, the algorithms, the Reference, the
// digest, that the document reads as it was signed, the signature over SignedInfo, and the
// signer's certificate (its own signature, dates, key usage, and its chain to a trust anchor).
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmlsign {

struct VerifyOptions {
    std::string trusted;     // the trust anchors (PEM); empty: the system's trust store
    bool anySigner = false;  // check everything but the chain to a trust anchor
    std::time_t at = 0;      // the time the certificates must be valid at
    // Told as each long stage starts ("checking the digest of the document"), for progress lines.
    std::function<void(const std::string&)> onStage;
};

struct Verdict {
    std::vector<std::pair<std::string, std::string>> lines;  // what was learnt: signer, issuer, ...
    std::string reason;  // the first check that failed; empty when the document is valid
    bool uncheckedSigner = false;  // valid, but no trust anchor vouches for the signer
};

Verdict VerifySignedDocument(std::u16string_view wrapper, const VerifyOptions& options);

}  // namespace xmlsign
