// Opening a PKCS#12 key file: its private key and the certificate that goes with it.
#pragma once

#include <string>
#include <string_view>

#include "components/keyfilesigner/openssl_owners.h"

namespace keyfilesigner {

// Key files larger than this are refused rather than read into memory.
inline constexpr long long kMaxKeyFileBytes = 64LL * 1024 * 1024;

struct KeyPair {
    PkeyPtr key;
    X509Ptr certificate;
};

// The first RSA key in the file that a certificate of the file goes with, and that certificate.
// path is UTF-8. Answers kSignOk with *pair filled, kSignBadKeyFile, kSignBadPassword, or
// kSignFailed when OpenSSL cannot be set up. When the file holds private keys but none of them is
// an RSA key, the answer is kSignBadKeyFile and *otherKeys says what they are ("an EC P-256 key");
// otherwise *otherKeys is empty.
short OpenKeyFile(const std::string& path, std::u16string_view password, KeyPair* pair, std::string* otherKeys);

}  // namespace keyfilesigner
