/*
 * Wraps an OpenSSL X509 for xmlsign, along with two helpers that decode base64 text from XML and
 * format times. FromDer parses exactly one DER certificate into a shared handle, and the accessors
 * turn its names, serial and validity dates into text and time_t. The check methods verify an
 * RSA-SHA1 signature with the certificate's key, build a chain against a CA file or the default
 * trust store at a given time, and test the self-signature and key usage. OpenSSL failures become
 * false, "?", 0 or a reason string. The OpenSSL error queue is emptied after the checks so stale
 * entries do not carry into later calls.
 */
#include "tools/xmlsign/certificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <vector>

#include "tools/xmlsign/xml_chars.h"

namespace xmlsign {

namespace {

// A deleter that binds an OpenSSL free function at compile time, so each unique_ptr alias below
// frees its object with the matching call.
template <class T, void (*Free)(T*)>
struct OsslFree {
    void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, OsslFree<BIO, BIO_free_all>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, OsslFree<EVP_MD_CTX, EVP_MD_CTX_free>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, OsslFree<EVP_PKEY, EVP_PKEY_free>>;
using StorePtr = std::unique_ptr<X509_STORE, OsslFree<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, OsslFree<X509_STORE_CTX, X509_STORE_CTX_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, OsslFree<BIGNUM, BN_free>>;

// The standard base64 alphabet: A to Z are 0 to 25, a to z are 26 to 51, digits are 52 to 61, "+"
// is 62 and "/" is 63. Any other character, including "=", gives -1.
int Base64Index(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}


std::string NameText(const X509_NAME* name) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    // Uses RFC 2253 order and escaping but leaves bytes above 0x7F unescaped, so UTF-8 names print
    // as text. A print failure gives "?".
    if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) return "?";
    char* data = nullptr;
    // A memory BIO's contents are not NUL-terminated, so the returned length bounds the copy.
    long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

std::time_t TimeOf(const ASN1_TIME* t) {
    struct tm tm {};
    // A missing or unparsable time becomes 0, the epoch.
    if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
    // timegm reads the fields as UTC, which is what ASN1_TIME_to_tm fills in.
    return timegm(&tm);
}

}  // namespace

std::optional<std::string> DecodeBase64(std::u16string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    size_t padding = 0, symbols = 0;
    for (char16_t c : text) {
        // White space is skipped anywhere, even between padding characters.
        if (IsXmlSpace(c)) continue;
        // Padding counts toward the four-symbol groups but adds no bits.
        if (c == u'=') {
            ++padding;
            ++symbols;
            continue;
        }
        int index = Base64Index(c);
        if (index < 0 || padding > 0) return std::nullopt;  // a foreign character, or data after "="
        ++symbols;
        // Each symbol adds six bits, and once eight or more are held the top eight make a byte.
        // Four symbols give 24 bits and three bytes; two symbols plus "==" give 12 bits, one byte
        // and four bits left over. Only the low bits of buffer are ever read.
        buffer = (buffer << 6) | static_cast<unsigned>(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // The symbol count, including each "=", must be a multiple of four, with at most two "=". So
    // "QQ==" passes and "QQ=" fails.
    if (symbols % 4 != 0 || padding > 2) return std::nullopt;
    return out;
}

std::string FormatTime(std::time_t t) {
    struct tm tm {};
    // gmtime_r gives UTC fields; the 23-character result fits in 32 bytes.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

std::optional<Certificate> Certificate::FromDer(std::string_view der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    // d2i_X509 moves p past the bytes it consumed, which the check below relies on.
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (x == nullptr) return std::nullopt;
    if (p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) {  // bytes left over
        X509_free(x);
        return std::nullopt;
    }
    // x passes to the Certificate's shared_ptr, so copies of a Certificate share one X509, freed
    // with the last copy.
    return Certificate(x);
}

std::string Certificate::Subject() const { return NameText(X509_get_subject_name(x509_.get())); }
std::string Certificate::Issuer() const { return NameText(X509_get_issuer_name(x509_.get())); }

std::string Certificate::Serial() const {
    // The serial goes through a BIGNUM to hexadecimal text; a failure at either step gives "?".
    BignumPtr bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(x509_.get()), nullptr));
    if (!bn) return "?";
    char* hex = BN_bn2hex(bn.get());
    std::string text = hex ? hex : "?";
    // The text from BN_bn2hex must be freed with OPENSSL_free.
    OPENSSL_free(hex);
    return text;
}

std::time_t Certificate::NotBefore() const { return TimeOf(X509_get0_notBefore(x509_.get())); }
std::time_t Certificate::NotAfter() const { return TimeOf(X509_get0_notAfter(x509_.get())); }

bool Certificate::VerifiesRsaSha1(std::string_view data, std::string_view signature, std::string* keyError) const {
    // The get0 key is borrowed from the certificate and is not freed here.
    EVP_PKEY* key = X509_get0_pubkey(x509_.get());
    // *keyError is written only when no check can be made. A signature that simply does not verify
    // leaves it untouched.
    if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        *keyError = "the certificate's key is not an RSA key";
        return false;
    }
    MdCtxPtr ctx(EVP_MD_CTX_new());
    // Verifies a SHA-1 digest with the RSA key under its default PKCS #1 v1.5 padding. Only a
    // return of 1 counts as a match; a mismatch or error is false.
    bool ok = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key) == 1 &&
              EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                               reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    // A failed verification leaves entries on OpenSSL's error queue; clearing them keeps them out
    // of later error reports.
    ERR_clear_error();
    return ok;
}

std::string Certificate::ChainError(const std::string& caFile, std::time_t at) const {
    StorePtr store(X509_STORE_new());
    // An empty caFile uses OpenSSL's default certificate file and directory. Otherwise only the
    // certificates in caFile are trusted.
    const bool loaded = store && (caFile.empty() ? X509_STORE_set_default_paths(store.get()) == 1
                                                 : X509_STORE_load_file(store.get(), caFile.c_str()) == 1);
    if (!loaded) {
        ERR_clear_error();
        return caFile.empty() ? "cannot read the system's trust store" : "cannot read trusted certificates from " + caFile;
    }
    StoreCtxPtr ctx(X509_STORE_CTX_new());
    // No untrusted intermediates are passed, so the store itself must complete the chain.
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), x509_.get(), nullptr) != 1) return "out of memory";
    // Dates along the chain are checked at time "at" instead of now.
    X509_STORE_CTX_set_time(ctx.get(), 0, at);
    int ok = X509_verify_cert(ctx.get());
    // Success gives an empty string. Otherwise the context's error code becomes OpenSSL's text for
    // it.
    std::string reason = ok == 1 ? "" : X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));
    ERR_clear_error();
    return reason;
}

bool Certificate::SelfIssued() const {
    // Compares the subject and issuer names only; a match says nothing about who made the
    // signature.
    return X509_NAME_cmp(X509_get_subject_name(x509_.get()), X509_get_issuer_name(x509_.get())) == 0;
}

bool Certificate::SelfSignatureVerifies() const {
    EVP_PKEY* key = X509_get0_pubkey(x509_.get());
    // Checks the certificate's signature against its own public key.
    const bool ok = key != nullptr && X509_verify(x509_.get(), key) == 1;
    ERR_clear_error();
    return ok;
}

bool Certificate::MaySignDocuments() const {
    // With no key usage extension any use is allowed. With one, digitalSignature or nonRepudiation
    // is enough, so a certificate marked only for keyCertSign returns false.
    if ((X509_get_extension_flags(x509_.get()) & EXFLAG_KUSAGE) == 0) return true;
    return (X509_get_key_usage(x509_.get()) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) != 0;
}

}  // namespace xmlsign
