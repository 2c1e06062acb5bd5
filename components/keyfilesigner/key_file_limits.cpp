/*
 * Counts the work a PKCS#12 file asks of the signer and refuses it past the limits in
 * key_file_limits.h. CountVisibleParts runs before the password is used: it charges the MAC's
 * iterations, the derivation of each encrypted safe and each bag of the open safes to one
 * Workload. The bags of encrypted safes are charged later through AddBag, as Unpack decrypts them,
 * and still before any shrouded key in them is derived. Derivation parameters are decoded from
 * ASN.1 for PBES2 (PBKDF2 or scrypt) and for the older salt-and-count schemes; parameters that do
 * not decode count as too much.
 */
#include "components/keyfilesigner/key_file_limits.h"

#include <openssl/pkcs7.h>

#include <cstdint>
#include <memory>

#include "components/keyfilesigner/openssl_owners.h"

namespace keyfilesigner {
namespace {

template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, OpenSslFree<T, Free>>;

// The value of a count; false when it is negative or larger than kMaxIterations.
bool CountOf(const ASN1_INTEGER* value, long long* count) {
    int64_t v = 0;
    // ASN1_INTEGER_get_int64 fails on a value that does not fit 64 bits, so a huge count is
    // refused rather than cut short.
    if (value == nullptr || ASN1_INTEGER_get_int64(&v, value) != 1 || v < 0 || v > kMaxIterations) return false;
    *count = v;
    return true;
}

// The iterations of scrypt's parameters, as the product of its costs; false when too many.
bool ScryptIterations(const ASN1_TYPE* parameter, long long* iterations) {
    Owned<SCRYPT_PARAMS, SCRYPT_PARAMS_free> p(
        static_cast<SCRYPT_PARAMS*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(SCRYPT_PARAMS), parameter)));
    // Example: N 16384, r 8, p 1 gives 131,072 and passes; N 1,048,576, r 8, p 2 gives 8,388,608
    // and then 16,777,216, above kMaxIterations, so it is refused.
    long long cost = 0, blockSize = 0, parallel = 0;
    if (!p || !CountOf(p->costParameter, &cost) || !CountOf(p->blockSize, &blockSize) ||
        !CountOf(p->parallelizationParameter, &parallel))
        return false;
    // Each factor is at most kMaxIterations, so neither product overflows.
    if (cost * blockSize > kMaxIterations || cost * blockSize * parallel > kMaxIterations) return false;
    *iterations = cost * blockSize * parallel;
    return true;
}

// The iterations of a PBES2 derivation, read from its key-derivation function; false when that
// function is neither PBKDF2 nor scrypt or its parameters do not decode.
bool Pbes2Iterations(const ASN1_TYPE* parameter, long long* iterations) {
    Owned<PBE2PARAM, PBE2PARAM_free> p(
        static_cast<PBE2PARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBE2PARAM), parameter)));
    if (!p || p->keyfunc == nullptr) return false;
    switch (OBJ_obj2nid(p->keyfunc->algorithm)) {
        case NID_id_pbkdf2: {
            Owned<PBKDF2PARAM, PBKDF2PARAM_free> kdf(static_cast<PBKDF2PARAM*>(
                ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBKDF2PARAM), p->keyfunc->parameter)));
            return kdf && CountOf(kdf->iter, iterations);
        }
        case NID_id_scrypt: return ScryptIterations(p->keyfunc->parameter, iterations);
        default: return false;  // no other derivation is known to OpenSSL
    }
}

}  // namespace

bool Workload::AddIterations(long long iterations) {
    // A single count is checked before it is added and the total after, so a MAC of 10,000,000 and
    // two safes of 10,000,000 each reach exactly 30,000,000 and pass, while one more iteration
    // fails.
    if (iterations > kMaxIterations) return false;
    iterations_ += iterations;
    return iterations_ <= kMaxTotalIterations;
}

bool Workload::AddDerivation(const X509_ALGOR* algorithm) {
    if (algorithm == nullptr || algorithm->algorithm == nullptr) return false;
    long long iterations = 0;
    if (OBJ_obj2nid(algorithm->algorithm) == NID_pbes2) {
        if (!Pbes2Iterations(algorithm->parameter, &iterations)) return false;
    } else {
        // The PKCS #12 and PKCS #5 version 1 schemes share one parameter form: salt and count.
        Owned<PBEPARAM, PBEPARAM_free> p(static_cast<PBEPARAM*>(
            ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBEPARAM), algorithm->parameter)));
        if (!p || !CountOf(p->iter, &iterations)) return false;
    }
    return AddIterations(iterations);
}

bool Workload::AddBag(const PKCS12_SAFEBAG* bag) {
    // The bag is counted before its kind is looked at, so a bag of any kind uses up one of
    // kMaxBags.
    if (++bags_ > kMaxBags) return false;
    switch (PKCS12_SAFEBAG_get_nid(bag)) {
        case NID_certBag:
            // Only X.509 certificate bags count against kMaxCertificates; certificate bags of
            // other types pass.
            return PKCS12_SAFEBAG_get_bag_nid(bag) != NID_x509Certificate || ++certificates_ <= kMaxCertificates;
        case NID_pkcs8ShroudedKeyBag: {
            const X509_ALGOR* algorithm = nullptr;
            // The shrouded key's encryption is charged now, before the key is decrypted; a missing
            // algorithm makes AddDerivation answer false.
            X509_SIG_get0(PKCS12_SAFEBAG_get0_pkcs8(bag), &algorithm, nullptr);
            return AddDerivation(algorithm);
        }
        default: return true;
    }
}

bool CountVisibleParts(PKCS12* p12, Workload* work) {
    const ASN1_INTEGER* macIterations = nullptr;
    PKCS12_get0_mac(nullptr, nullptr, nullptr, &macIterations, p12);
    long long mac = 1;  // the count's default
    if (macIterations != nullptr && !CountOf(macIterations, &mac)) return false;
    // The iterations are charged only when a MAC is present, as only verifying one derives a key
    // from them.
    if (PKCS12_mac_present(p12) == 1 && !work->AddIterations(mac)) return false;

    Pkcs7Stack safes(PKCS12_unpack_authsafes(p12));
    if (!safes) return true;  // not readable: unpacking it later says so
    for (int i = 0; i < sk_PKCS7_num(safes.get()); ++i) {
        // Each safe counts against the limit, including the kinds the switch below passes over.
        if (!work->AddSafe()) return false;
        PKCS7* safe = sk_PKCS7_value(safes.get(), i);
        switch (OBJ_obj2nid(safe->type)) {
            case NID_pkcs7_encrypted:
                // Only the encryption parameters of an encrypted safe can be read now; its bags
                // are charged by Unpack once they are decrypted.
                if (safe->d.encrypted == nullptr || safe->d.encrypted->enc_data == nullptr ||
                    !work->AddDerivation(safe->d.encrypted->enc_data->algorithm))
                    return false;
                break;
            case NID_pkcs7_data: {
                BagStack bags(PKCS12_unpack_p7data(safe));
                // An open safe whose bags do not decode adds nothing here.
                for (int k = 0; bags && k < sk_PKCS12_SAFEBAG_num(bags.get()); ++k)
                    if (!work->AddBag(sk_PKCS12_SAFEBAG_value(bags.get(), k))) return false;
                break;
            }
            default: break;
        }
    }
    return true;
}

}  // namespace keyfilesigner
