/*
 * Parses the DER certificate with d2i_X509, takes its public key and checks the signature over the
 * bytes with OpenSSL's one-shot EVP_DigestVerify and SHA-1. Any failure, from parsing to a
 * signature that does not match, returns false; the unique_ptrs free the certificate, key and
 * context on every path.
 */
#include "tests/signer/rsa_sha1_check.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

bool VerifiesRsaSha1(const std::string& certificateDer, const std::string& bytes, const std::string& signature) {
    const auto* der = reinterpret_cast<const unsigned char*>(certificateDer.data());
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        d2i_X509(nullptr, &der, static_cast<long>(certificateDer.size())), X509_free);
    if (!certificate) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(X509_get_pubkey(certificate.get()), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // EVP_DigestVerifyInit returns 1 on success, so any other value counts as failure.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size()) == 1;
}
