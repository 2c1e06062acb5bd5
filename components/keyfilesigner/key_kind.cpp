/*
 * Describes a private key's kind in words for the message that explains why a file cannot sign.
 * KeyKind tests the key against algorithm names in a fixed order through EVP_PKEY_is_a, adding the
 * size for RSA-PSS and DSA and the curve for EC and SM2. A key OpenSSL could not read is named
 * from its PKCS#8 algorithm identifier instead, and JoinKinds puts the kinds into one phrase.
 */
#include "components/keyfilesigner/key_kind.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

#include <string_view>

namespace keyfilesigner {
namespace {

std::string WithArticle(const std::string& words) {
    // The article follows the sound of the first letter rather than its spelling: letters such as
    // F, H, S and X are spoken with a leading vowel, so "X448 key" gets "an" while "DH key" gets
    // "a".
    const bool vowelSound = !words.empty() && std::string_view("AEFHILMNORSXaeiou").find(words[0]) != std::string_view::npos;
    return (vowelSound ? "an " : "a ") + words;
}

// The curve by its NIST name where it has one ("P-256"), else OpenSSL's ("brainpoolP256r1").
std::string CurveName(EVP_PKEY* key) {
    char group[80] = {};
    std::size_t length = 0;
    if (EVP_PKEY_get_group_name(key, group, sizeof group, &length) != 1) return {};
    const int nid = OBJ_sn2nid(group);
    const char* nist = nid == NID_undef ? nullptr : EC_curve_nid2nist(nid);
    return nist != nullptr ? nist : group;
}

}  // namespace

std::string KeyKind(EVP_PKEY* key) {
    if (EVP_PKEY_is_a(key, "RSA-PSS") == 1)
        return "an RSA-PSS key (restricted to PSS padding, " + std::to_string(EVP_PKEY_get_bits(key)) + " bits)";
    if (EVP_PKEY_is_a(key, "EC") == 1 || EVP_PKEY_is_a(key, "SM2") == 1) {
        const std::string curve = CurveName(key);
        // When the group name cannot be read, CurveName answers empty and the words fall back to
        // "an EC key".
        return curve.empty() ? std::string("an EC key") : "an EC " + curve + " key";
    }
    if (EVP_PKEY_is_a(key, "DSA") == 1) return "a DSA " + std::to_string(EVP_PKEY_get_bits(key)) + "-bit key";
    for (const char* name : {"Ed25519", "Ed448", "X25519", "X448", "DH", "DHX"})
        if (EVP_PKEY_is_a(key, name) == 1) return WithArticle(std::string(name) + " key");
    const char* type = EVP_PKEY_get0_type_name(key);
    return "a key of type " + std::string(type != nullptr ? type : "unknown");
}

std::string UnreadableKeyKind(const PKCS8_PRIV_KEY_INFO* p8) {
    const ASN1_OBJECT* algorithm = nullptr;
    if (PKCS8_pkey_get0(&algorithm, nullptr, nullptr, nullptr, p8) != 1 || algorithm == nullptr)
        return "a key that cannot be read";
    char name[128] = {};
    // With 0, OBJ_obj2txt writes the short name of an identifier OpenSSL knows and the dotted
    // number of one it does not.
    OBJ_obj2txt(name, sizeof name, algorithm, 0);
    return "a key of type " + std::string(name) + " that cannot be read";
}

std::string JoinKinds(const std::vector<std::string>& kinds) {
    std::string joined;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Example: for "a", "b", "c", i 1 adds ", " and i 2, the last, adds " and ", giving "a, b
        // and c"; a single kind gets no separator.
        if (i > 0) joined += i + 1 == kinds.size() ? " and " : ", ";
        joined += kinds[i];
    }
    return joined;
}

}  // namespace keyfilesigner
