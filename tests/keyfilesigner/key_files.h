// PKCS#12 key files made with the openssl command line, once for the test program.
#pragma once

#include <string>

namespace keyfile_test {

// The folder holding them; the names below are inside it.
const std::string& KeyFileFolder();
std::string KeyFile(const std::string& name);

inline constexpr const char* kPassword = "s3cr3t-pw";
// "Zoë €" as the password of nonascii.p12.
inline constexpr const char16_t* kNonAsciiPassword = u"Zo\u00EB \u20AC";

}  // namespace keyfile_test
