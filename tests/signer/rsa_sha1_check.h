// What a verifier checks of a signature value: RSA PKCS #1 v1.5 with SHA-1 over the bytes, by
// the key of the certificate (DER).
#pragma once

#include <string>

bool VerifiesRsaSha1(const std::string& certificateDer, const std::string& bytes, const std::string& signature);
