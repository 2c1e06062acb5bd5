// A PKCS#12 file the way Java's keytool writes a key store with several entries: every private key
// in a shrouded key bag of one plain safe, in entry order, and every certificate in one encrypted
// safe, each bag tied to its key by a localKeyID. The openssl command line writes only one key.
#pragma once

#include <string>
#include <vector>

namespace keyfile_test {

struct KeyEntry {
    std::string keyPem;          // file holding the private key (PEM)
    std::string certificatePem;  // file holding its certificate (PEM); empty for none
};

// Writes the entries to out, protected by password (AES-256, PBKDF2, SHA-256 MAC); throws on failure.
void WriteKeytoolStyleFile(const std::string& out, const std::string& password, const std::vector<KeyEntry>& entries);

}  // namespace keyfile_test
