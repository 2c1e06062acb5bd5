// What kind of key a key file holds, in words, for the message that says why it cannot sign:
// "an EC P-256 key", "a DSA 2048-bit key", "an Ed25519 key", "an RSA-PSS key".
#pragma once

#include <openssl/types.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

namespace keyfilesigner {

// The kind of a key OpenSSL could read.
std::string KeyKind(EVP_PKEY* key);
// The kind of a key OpenSSL cannot read, from its algorithm identifier.
std::string UnreadableKeyKind(const PKCS8_PRIV_KEY_INFO* p8);
// "a, b and c"; "" for none.
std::string JoinKinds(const std::vector<std::string>& kinds);

}  // namespace keyfilesigner
