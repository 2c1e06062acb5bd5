// Checking an RSA signature against a certificate: whether the key of the certificate made it.
#pragma once

#include <string_view>

namespace cryptapi {

// Whether signatureBase64 holds the RSA PKCS #1 v1.5 signature with SHA-1 of data made by the key
// of the X.509 certificate in certificateBase64 (DER). Both texts are base64; white space in them
// is skipped. false also when either text does not decode or the key is not RSA.
bool SignatureMatchesCertificate(std::string_view data, std::u16string_view signatureBase64,
                                 std::u16string_view certificateBase64);

}  // namespace cryptapi
