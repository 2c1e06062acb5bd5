// What a key file may ask of the signer. Each key derivation repeats a hash as often as the file
// says, and each bag costs work: a file asking for too much is refused as a bad key file before
// any key is derived, so that a crafted file cannot hold a core for minutes. Real files use 2,048
// to 600,000 iterations, a handful of bags and a few certificates.
#pragma once

#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace keyfilesigner {

inline constexpr long long kMaxIterations = 10'000'000;  // per MAC or password-based encryption
// All derivations of one file together: its MAC, encrypted safes and shrouded keys.
inline constexpr long long kMaxTotalIterations = 3 * kMaxIterations;
inline constexpr int kMaxBags = 1000;  // and as many safes
inline constexpr int kMaxCertificates = 100;

// The work a file asks for, counted as its parts become readable. Each Add answers false once
// the file asks for more than the limits allow.
class Workload {
public:
    bool AddSafe() { return ++safes_ <= kMaxBags; }
    // The bag, its certificate, and the decryption of a shrouded key.
    bool AddBag(const PKCS12_SAFEBAG* bag);
    // One key derivation by this password-based encryption; false also when its parameters
    // cannot be read. For scrypt the work is its cost times block size times parallelism.
    bool AddDerivation(const X509_ALGOR* algorithm);
    bool AddIterations(long long iterations);

private:
    int safes_ = 0;
    int bags_ = 0;
    int certificates_ = 0;
    long long iterations_ = 0;
};

// Counts into *work what can be seen of the file without its password: its MAC, the encryption of
// its encrypted safes, and the bags of its open safes. false when that is already too much.
bool CountVisibleParts(PKCS12* p12, Workload* work);

}  // namespace keyfilesigner
