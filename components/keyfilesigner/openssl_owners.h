// Owners for the OpenSSL objects the signer holds, each released with its own free function.
#pragma once

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

namespace keyfilesigner {

template <class T, void (*Free)(T*)>
struct OpenSslFree {
    void operator()(T* p) const { Free(p); }
};

using Pkcs12Ptr = std::unique_ptr<PKCS12, OpenSslFree<PKCS12, PKCS12_free>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, OpenSslFree<X509, X509_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, OpenSslFree<EVP_MD_CTX, EVP_MD_CTX_free>>;

// The safes of a key file and the bags of one safe, each freed with everything in it.
using Pkcs7Stack = std::unique_ptr<STACK_OF(PKCS7), decltype([](STACK_OF(PKCS7)* s) {
                                       sk_PKCS7_pop_free(s, PKCS7_free);
                                   })>;
using BagStack = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), decltype([](STACK_OF(PKCS12_SAFEBAG)* s) {
                                     sk_PKCS12_SAFEBAG_pop_free(s, PKCS12_SAFEBAG_free);
                                 })>;

}  // namespace keyfilesigner
