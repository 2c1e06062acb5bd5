// Key files that ask too much of whoever opens them, built with OpenSSL's structures at test time:
// iteration counts are written into the file without ever being computed.
#pragma once

#include <string>

namespace keyfile_test {

struct KeyFileShape {
    long long macIterations = 2048;
    long long keyIterations = 2048;       // PBKDF2 of the shrouded key
    long long certSafeIterations = 2048;  // PKCS #12 PBE of the encrypted safe of certificates
    int certificates = 1;                 // the first one goes with the key, the rest are copies
    bool encryptCertificates = true;
    int extraKeyBags = 0;                 // unencrypted copies of the key, after the first
};

// Writes a key file of that shape (password kPassword) to path. The MAC is made with 2,048
// iterations and its count is then changed to shape.macIterations, so a file with another count
// has a MAC that does not match. Encryption counts above 100,000 are written into the file but not
// used, so that part cannot be decrypted. With the default counts the file is sound.
void WriteKeyFile(const std::string& path, const KeyFileShape& shape);

}  // namespace keyfile_test
