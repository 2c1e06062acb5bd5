/*
 * Signs bytes with an RSA key as SHA-1 with PKCS#1 v1.5 padding through OpenSSL's digest-sign
 * calls, within the given library context.
 */
#include "components/keyfilesigner/rsa_sha1.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "components/keyfilesigner/openssl_owners.h"

namespace keyfilesigner {

bool IsRsaKey(EVP_PKEY* key) { return EVP_PKEY_is_a(key, "RSA") == 1; }

bool SignSha1(OSSL_LIB_CTX* context, EVP_PKEY* key, std::string_view bytes, std::string* signature) {
    MdCtxPtr md(EVP_MD_CTX_new());
    EVP_PKEY_CTX* keyContext = nullptr;  // owned by md
    if (!md || EVP_DigestSignInit_ex(md.get(), &keyContext, "SHA1", context, nullptr, key, nullptr) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1 ||
        EVP_DigestSignUpdate(md.get(), bytes.data(), bytes.size()) != 1)
        return false;
    size_t length = 0;
    // The first call, with a null buffer, gives the largest possible signature length and the
    // second writes the signature; the written length may be smaller, hence the resize.
    if (EVP_DigestSignFinal(md.get(), nullptr, &length) != 1) return false;
    std::string out(length, '\0');
    if (EVP_DigestSignFinal(md.get(), reinterpret_cast<unsigned char*>(out.data()), &length) != 1)
        return false;
    out.resize(length);
    *signature = std::move(out);
    return true;
}

}  // namespace keyfilesigner
