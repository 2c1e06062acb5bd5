// An X.509 certificate as xmlsign reads it (OpenSSL underneath): names, serial, validity, the
// RSA-SHA1 check of a signature with its public key, and chain verification against trusted CAs.
#pragma once

#include <openssl/x509.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace xmlsign {

// The bytes of base64 text; line breaks and other white space are skipped. nullopt when the text
// holds anything else or is not whole base64.
std::optional<std::string> DecodeBase64(std::u16string_view text);

// "2026-12-12 20:21:12 UTC"
std::string FormatTime(std::time_t t);

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};

class Certificate {
public:
    // nullopt when the bytes are not one DER certificate.
    static std::optional<Certificate> FromDer(std::string_view der);

    std::string Subject() const;
    std::string Issuer() const;
    std::string Serial() const;  // hexadecimal
    std::time_t NotBefore() const;
    std::time_t NotAfter() const;

    // Whether signature is the RSA PKCS #1 v1.5 signature with SHA-1 of data under this
    // certificate's key. *keyError says why no check could be made (not an RSA key).
    bool VerifiesRsaSha1(std::string_view data, std::string_view signature, std::string* keyError) const;
    // Empty when the certificate chains to a trust anchor at time at: one in caFile, or with an
    // empty caFile one of the system's trust store (OpenSSL's default paths). Otherwise OpenSSL's
    // reason. Every signature and date on the chain is checked.
    std::string ChainError(const std::string& caFile, std::time_t at) const;
    // Whether the certificate names itself as its issuer; then its own key must verify its
    // signature (SelfSignatureVerifies), whoever trusts it.
    bool SelfIssued() const;
    bool SelfSignatureVerifies() const;
    // Whether a key usage extension, when there is one, allows signing documents
    // (digitalSignature or nonRepudiation).
    bool MaySignDocuments() const;

private:
    explicit Certificate(X509* x) : x509_(x, X509Free{}) {}
    std::shared_ptr<X509> x509_;
};

}  // namespace xmlsign
