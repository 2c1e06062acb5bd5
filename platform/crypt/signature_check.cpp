/*
 * Checks an RSA SHA-1 signature over data against the public key of a certificate, with both the
 * signature and the DER certificate given as base64 UTF-16 text. Decode removes white space and
 * decodes each text. The certificate must parse and use up every decoded byte, its key must be
 * RSA, and EVP_DigestVerify does the final check. Any decode, parse or verify failure gives false,
 * never an error code.
 */
#include "platform/crypt/signature_check.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <string>

namespace cryptapi {
namespace {

// Binds an OpenSSL free function into a unique_ptr deleter, so each object is freed on every
// return path.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};

// The bytes of a base64 text without its white space; nullopt when it is anything else.
std::optional<std::string> Decode(std::u16string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') continue;
        // A character above 0x7F cannot be base64, so it is rejected instead of being cut to a
        // byte.
        if (c > 0x7F) return std::nullopt;
        compact += static_cast<char>(c);
    }
    if (compact.empty() || compact.size() % 4 != 0) return std::nullopt;
    // Every 4 characters decode to at most 3 bytes: 8 characters need 6 bytes.
    std::string bytes(compact.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(compact.data()), static_cast<int>(compact.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as bytes.
    std::size_t padding = 0;
    if (compact.ends_with("==")) padding = 2;
    else if (compact.ends_with('=')) padding = 1;
    // For example "QQ==" gives n = 3 and padding 2, which leaves 1 byte.
    bytes.resize(static_cast<std::size_t>(n) - padding);
    return bytes;
}

}  // namespace

bool SignatureMatchesCertificate(std::string_view data, std::u16string_view signatureBase64,
                                 std::u16string_view certificateBase64) {
    const std::optional<std::string> signature = Decode(signatureBase64);
    const std::optional<std::string> der = Decode(certificateBase64);
    if (!signature || !der) return false;
    const auto* in = reinterpret_cast<const unsigned char*>(der->data());
    std::unique_ptr<X509, Deleter<X509, X509_free>> certificate(d2i_X509(nullptr, &in, static_cast<long>(der->size())));
    // Bytes left after the certificate make d2i_X509 stop short of the end, and that is rejected.
    if (!certificate || in != reinterpret_cast<const unsigned char*>(der->data()) + der->size()) return false;
    EVP_PKEY* key = X509_get0_pubkey(certificate.get());
    // Only RSA keys are accepted, whatever else the certificate could hold.
    if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return false;
    std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>> context(EVP_MD_CTX_new());
    return context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                            signature->size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

}  // namespace cryptapi
