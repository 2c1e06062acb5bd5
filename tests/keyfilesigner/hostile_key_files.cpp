/*
 * Builds a PKCS #12 key file from the RSA key and certificate in key.pem and cert.pem, shaped by a
 * KeyFileShape. Write reads both PEM files, packs a certificate safe and a key safe, adds a
 * SHA-256 MAC over them and writes the DER encoding. Counts up to kComputed are passed to OpenSSL
 * and really used. Above that, the bag or safe is encrypted with a count of 1 and its algorithm is
 * then swapped for one naming the large count, so the file carries the count without the work. The
 * MAC is computed at 2,048 iterations and only its stored count is overwritten afterwards, and any
 * failed OpenSSL step throws std::runtime_error through Check.
 */
#include "tests/keyfilesigner/hostile_key_files.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

#include "tests/keyfilesigner/key_files.h"
#include "tests/support/temp_dir.h"

namespace keyfile_test {
namespace shaped {

// Turns an OpenSSL free function into a unique_ptr deleter, so an Owned object is freed on every
// exit, including the exceptions Check throws.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// Every builder step goes through this, so a failure stops the test with the step named instead of
// passing a null result on.
void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("building a key file: ") + what);
}

template <class T>
T* ReadPem(const std::string& name, T* (*read)(FILE*, T**, pem_password_cb*, void*)) {
    // The unique_ptr closes the file whether or not the read succeeds.
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(KeyFile(name).c_str(), "r"), &std::fclose);
    Check(f != nullptr, "open a PEM file");
    // No password callback or argument is given, which suits the PEM files key_files.cpp writes
    // with -nodes.
    T* object = read(f.get(), nullptr, nullptr, nullptr);
    Check(object != nullptr, "read a PEM file");
    return object;
}

// Puts the algorithm of replacement in place of target's, parameters and all.
void ReplaceAlgorithm(X509_ALGOR* target, X509_ALGOR* replacement) {
    // After the swap, target holds replacement's OID and parameters and replacement holds target's
    // old ones, which are freed with it. Target itself stays owned by its bag or safe.
    Check(target != nullptr && replacement != nullptr, "make an algorithm");
    std::swap(target->algorithm, replacement->algorithm);
    std::swap(target->parameter, replacement->parameter);
    X509_ALGOR_free(replacement);
}

// Counts up to this are really used; larger ones are only written into the file, whose encrypted
// part then cannot be decrypted (nobody is meant to get that far).
constexpr long long kComputed = 100'000;

// Example: 2,048 stays 2,048, while 2,147,483,647 becomes 1, so the real encryption is cheap and
// the large count is written in afterwards.
int UsedCount(long long iterations) { return static_cast<int>(iterations <= kComputed ? iterations : 1); }

PKCS12_SAFEBAG* ShroudedKey(EVP_PKEY* key, long long iterations) {
    Owned<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free> p8(EVP_PKEY2PKCS8(key));
    Check(p8 != nullptr, "PKCS #8 of the key");
    // A password length of -1 makes OpenSSL take the length of kPassword itself.
    PKCS12_SAFEBAG* bag = PKCS12_SAFEBAG_create_pkcs8_encrypt_ex(
        NID_aes_256_cbc, kPassword, -1, nullptr, 0, UsedCount(iterations), p8.get(), nullptr, nullptr);
    Check(bag != nullptr, "shroud the key");
    if (iterations <= kComputed) return bag;
    X509_ALGOR* algorithm = nullptr;
    // X509_SIG_getm hands back the algorithm stored in the bag, so changing its contents changes
    // what the bag records. The const_cast is needed because the bag accessor returns a const
    // pointer.
    X509_SIG_getm(const_cast<X509_SIG*>(PKCS12_SAFEBAG_get0_pkcs8(bag)), &algorithm, nullptr);
    // The new PBES2 parameters name the large count, but nothing was encrypted with them, so the
    // bag's ciphertext no longer fits its algorithm.
    ReplaceAlgorithm(algorithm, PKCS5_pbe2_set_iv(EVP_aes_256_cbc(), static_cast<int>(iterations), nullptr, 0,
                                                  nullptr, NID_hmacWithSHA256));
    return bag;
}

// The pop-free forms free every bag or safe a stack holds as well as the stack.
void FreeBags(STACK_OF(PKCS12_SAFEBAG)* s) { sk_PKCS12_SAFEBAG_pop_free(s, PKCS12_SAFEBAG_free); }
void FreeSafes(STACK_OF(PKCS7)* s) { sk_PKCS7_pop_free(s, PKCS7_free); }
using Bags = Owned<STACK_OF(PKCS12_SAFEBAG), FreeBags>;

// Makes shape.certificates bags of the same certificate, with 0 giving a safe without any. They
// are packed as plain data, or as encrypted data under PKCS #12 3DES when encryptCertificates is
// set.
PKCS7* CertificateSafe(X509* certificate, const KeyFileShape& shape) {
    Bags bags(sk_PKCS12_SAFEBAG_new_null());
    for (int i = 0; i < shape.certificates; ++i)
        Check(sk_PKCS12_SAFEBAG_push(bags.get(), PKCS12_SAFEBAG_create_cert(certificate)) > 0, "a certificate bag");
    if (!shape.encryptCertificates) return PKCS12_pack_p7data(bags.get());
    PKCS7* safe = PKCS12_pack_p7encdata(NID_pbe_WithSHA1And3_Key_TripleDES_CBC, kPassword, -1, nullptr, 0,
                                        UsedCount(shape.certSafeIterations), bags.get());
    Check(safe != nullptr, "encrypt the certificates");
    if (shape.certSafeIterations <= kComputed) return safe;
    // The encrypted data's algorithm is reached through the PKCS7 structure and replaced by a PKCS
    // #12 PBE naming the large count.
    ReplaceAlgorithm(safe->d.encrypted->enc_data->algorithm,
                     PKCS5_pbe_set(NID_pbe_WithSHA1And3_Key_TripleDES_CBC, static_cast<int>(shape.certSafeIterations),
                                   nullptr, 0));
    return safe;
}

// One shrouded key bag comes first, then extraKeyBags unencrypted copies. With the defaults and
// extraKeyBags 998, the file holds 1 certificate bag plus 999 key bags, 1,000 in all.
PKCS7* KeySafe(EVP_PKEY* key, const KeyFileShape& shape) {
    Bags bags(sk_PKCS12_SAFEBAG_new_null());
    Check(sk_PKCS12_SAFEBAG_push(bags.get(), ShroudedKey(key, shape.keyIterations)) > 0, "the key bag");
    for (int i = 0; i < shape.extraKeyBags; ++i)
        Check(sk_PKCS12_SAFEBAG_push(bags.get(), PKCS12_SAFEBAG_create0_p8inf(EVP_PKEY2PKCS8(key))) > 0, "a key bag");
    return PKCS12_pack_p7data(bags.get());
}

void Write(const std::string& path, const KeyFileShape& shape) {
    Owned<EVP_PKEY, EVP_PKEY_free> key(ReadPem<EVP_PKEY>("key.pem", PEM_read_PrivateKey));
    Owned<X509, X509_free> certificate(ReadPem<X509>("cert.pem", PEM_read_X509));
    Owned<STACK_OF(PKCS7), FreeSafes> safes(sk_PKCS7_new_null());
    Check(sk_PKCS7_push(safes.get(), CertificateSafe(certificate.get(), shape)) > 0, "the certificate safe");
    Check(sk_PKCS7_push(safes.get(), KeySafe(key.get(), shape)) > 0, "the key safe");
    Owned<PKCS12, PKCS12_free> p12(PKCS12_add_safes(safes.get(), 0));
    Check(p12 != nullptr, "the file");
    // 2,048 is the count actually computed. Any shape.macIterations other than 2,048 is written in
    // below without recomputing, leaving a MAC that cannot verify.
    Check(PKCS12_set_mac(p12.get(), kPassword, -1, nullptr, 0, 2048, EVP_sha256()) == 1, "the MAC");
    const ASN1_INTEGER* iterations = nullptr;
    // PKCS12_get0_mac gives a const pointer into the file's own MAC data, and casting it away lets
    // the count be changed in place.
    PKCS12_get0_mac(nullptr, nullptr, nullptr, &iterations, p12.get());
    Check(ASN1_INTEGER_set_int64(const_cast<ASN1_INTEGER*>(iterations), shape.macIterations) == 1, "MAC count");
    unsigned char* der = nullptr;
    // i2d_PKCS12 allocates der because it starts as null, hence the OPENSSL_free after writing.
    const int length = i2d_PKCS12(p12.get(), &der);
    Check(length > 0, "encode the file");
    testing_support::WriteFile(path, std::string(reinterpret_cast<char*>(der), static_cast<size_t>(length)));
    OPENSSL_free(der);
}

}  // namespace shaped

void WriteKeyFile(const std::string& path, const KeyFileShape& shape) { shaped::Write(path, shape); }

}  // namespace keyfile_test
