/*
 * Builds a password-protected PKCS#12 file from PEM key and certificate files. Each key becomes an
 * encrypted key bag tagged with a one-byte localKeyID, and each given certificate becomes a bag
 * with the same ID. The key bags go into a plain safe and the certificate bags into an AES-256
 * encrypted one. The two safes are joined, given a SHA-256 MAC and written as DER. Every OpenSSL
 * object sits in a unique_ptr, so a thrown failure releases whatever was already made.
 */
#include "tests/keyfilesigner/keytool_style.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace keyfile_test {
namespace {

// Deleter that calls the OpenSSL free function given as its template argument, so each handle type
// below is released with its matching call.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Freer<PKCS12, PKCS12_free>>;

struct BagsFree {
    void operator()(STACK_OF(PKCS12_SAFEBAG)* s) const { sk_PKCS12_SAFEBAG_pop_free(s, PKCS12_SAFEBAG_free); }
};
struct SafesFree {
    void operator()(STACK_OF(PKCS7)* s) const { sk_PKCS7_pop_free(s, PKCS7_free); }
};
using Bags = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), BagsFree>;
using Safes = std::unique_ptr<STACK_OF(PKCS7), SafesFree>;

// Turns any failed step into a runtime_error whose message names the step, or the path when a file
// is at fault.
void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("cannot make the keytool-style file: ") + what);
}

// The returned BIO lives only until the end of the full expression that reads from it, so each PEM
// file is closed right after it is parsed.
BioPtr Open(const std::string& path) {
    BioPtr bio(BIO_new_file(path.c_str(), "r"));
    Check(bio != nullptr, path.c_str());
    return bio;
}

}  // namespace

void WriteKeytoolStyleFile(const std::string& out, const std::string& password, const std::vector<KeyEntry>& entries) {
    Bags keys(sk_PKCS12_SAFEBAG_new_null());
    Bags certificates(sk_PKCS12_SAFEBAG_new_null());
    Check(keys && certificates, "out of memory");
    STACK_OF(PKCS12_SAFEBAG)* keyBags = keys.get();  // the add calls take the stack's address
    STACK_OF(PKCS12_SAFEBAG)* certificateBags = certificates.get();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entry 0 gets ID byte '1' and entry 2 gets '3'. A key's bag and its certificate's bag
        // carry the same byte, and that shared byte is what pairs them.
        const unsigned char id[] = {static_cast<unsigned char>('1' + i)};  // the entry's localKeyID
        KeyPtr key(PEM_read_bio_PrivateKey(Open(entries[i].keyPem).get(), nullptr, nullptr, nullptr));
        Check(key != nullptr, "a key");
        // The key is encrypted inside its own bag with AES-256-CBC under the password, which is
        // why the safe holding the key bags can stay unencrypted.
        PKCS12_SAFEBAG* bag = PKCS12_add_key(&keyBags, key.get(), 0, PKCS12_DEFAULT_ITER, NID_aes_256_cbc,
                                             password.c_str());
        Check(bag != nullptr && PKCS12_add_localkeyid(bag, const_cast<unsigned char*>(id), 1) == 1, "a key bag");
        // An entry without a certificate still keeps its key bag and ID; it simply has no partner
        // in the certificate safe.
        if (entries[i].certificatePem.empty()) continue;
        CertPtr certificate(PEM_read_bio_X509(Open(entries[i].certificatePem).get(), nullptr, nullptr, nullptr));
        Check(certificate != nullptr, "a certificate");
        bag = PKCS12_add_cert(&certificateBags, certificate.get());
        Check(bag != nullptr && PKCS12_add_localkeyid(bag, const_cast<unsigned char*>(id), 1) == 1, "a certificate bag");
    }
    Safes safes(sk_PKCS7_new_null());
    Check(safes != nullptr, "out of memory");
    STACK_OF(PKCS7)* raw = safes.get();
    // NID -1 packs the key bags as plain data, since each key is already encrypted inside its bag.
    Check(PKCS12_add_safe(&raw, keys.get(), -1, 0, nullptr) == 1, "the key safe");
    Check(PKCS12_add_safe(&raw, certificates.get(), NID_aes_256_cbc, PKCS12_DEFAULT_ITER, password.c_str()) == 1,
          "the certificate safe");
    // Zero asks for the default data content type for the outer structure.
    Pkcs12Ptr p12(PKCS12_add_safes(safes.get(), 0));
    Check(p12 != nullptr, "the file");
    // Password length -1 has the length taken up to the NUL; a null salt with length 0 leaves the
    // choice of salt to OpenSSL.
    Check(PKCS12_set_mac(p12.get(), password.c_str(), -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha256()) == 1,
          "the MAC");
    BioPtr file(BIO_new_file(out.c_str(), "wb"));
    // Opened in binary mode, so any file already at the output path is replaced by the DER bytes.
    Check(file != nullptr && i2d_PKCS12_bio(file.get(), p12.get()) == 1, out.c_str());
}

}  // namespace keyfile_test
