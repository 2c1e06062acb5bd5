// The signature the token path makes too: RSA over SHA-1, PKCS#1 v1.5 padding.
#pragma once

#include <openssl/types.h>

#include <string>
#include <string_view>

namespace keyfilesigner {

bool IsRsaKey(EVP_PKEY* key);
// The raw signature of bytes; false when it cannot be made.
bool SignSha1(OSSL_LIB_CTX* context, EVP_PKEY* key, std::string_view bytes, std::string* signature);

}  // namespace keyfilesigner
