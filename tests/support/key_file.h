// Key files for tests, made with the openssl command as a user makes them: an RSA key and a
// self-signed certificate in PEM, and the PKCS#12 file that holds both under a password.
#pragma once

#include <string>

namespace testing_support {

// Writes BASE.key, BASE.pem (the certificate) and BASE.p12 (under the password), for the common
// name given; BASE is a path without extension.
void MakeKeyFile(const std::string& base, const std::string& commonName, const std::string& password);

}  // namespace testing_support
