/*
 * Reads, before login, which mechanisms each key on the token allows, and reports one line per key
 * that lists any. KeyUses gathers the CKA_ALLOWED_MECHANISMS of public-key and certificate
 * objects, keyed by hex CKA_ID, through the ObjectCalls function table. ReportAllowedMechanisms
 * then rates each listed key against CKM_SHA1_RSA_PKCS, weighing whether some other key may still
 * sign.
 */
#include "tools/xmlsign/doctor_key_use.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace xmlsign {

namespace {

constexpr const char* kTopic = "key use";

// At most 16 objects per class are read, IDs may be up to 64 bytes and lists up to 64 mechanisms;
// anything longer counts as not shown.
constexpr CK_ULONG kMaxObjects = 16;
constexpr CK_ULONG kMaxIdLength = 64;
constexpr CK_ULONG kMaxMechanisms = 64;

using Mechanisms = std::vector<CK_MECHANISM_TYPE>;

// An attribute's bytes by the usual two calls, at most maxLength of them; nullopt when the object
// does not show it.
std::optional<std::string> Attribute(const ObjectCalls& calls, CK_SESSION_HANDLE session,
                                     CK_OBJECT_HANDLE object, CK_ULONG type, CK_ULONG maxLength) {
    // The first call, made with no buffer, only asks for the length.
    CK_ATTRIBUTE attribute{type, nullptr, 0};
    if (calls.getAttribute(session, object, &attribute, 1) != CKR_OK ||
        attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION || attribute.ulValueLen > maxLength)
        return std::nullopt;
    std::string value(attribute.ulValueLen, '\0');
    attribute.pValue = value.data();
    // The second call fills the buffer; a length reported past the buffer is refused, and a
    // shorter one trims the string.
    if (calls.getAttribute(session, object, &attribute, 1) != CKR_OK || attribute.ulValueLen > value.size())
        return std::nullopt;
    value.resize(attribute.ulValueLen);
    return value;
}

std::vector<CK_OBJECT_HANDLE> Objects(const ObjectCalls& calls, CK_SESSION_HANDLE session,
                                           CK_ULONG objectClass) {
    CK_ATTRIBUTE templ{CKA_CLASS, &objectClass, sizeof objectClass};
    std::vector<CK_OBJECT_HANDLE> objects(kMaxObjects);
    CK_ULONG found = 0;
    if (calls.findInit(session, &templ, 1) != CKR_OK) return {};
    // A failed search finds nothing, yet findFinal still closes the search that findInit opened.
    if (calls.find(session, objects.data(), kMaxObjects, &found) != CKR_OK) found = 0;
    calls.findFinal(session);
    // Objects beyond the first 16 are not looked at.
    objects.resize(std::min(found, kMaxObjects));
    return objects;
}

std::string Hex(const std::string& bytes) {
    std::string text;
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string MechanismName(CK_MECHANISM_TYPE m) {
    switch (m) {
        case 0x1: return "CKM_RSA_PKCS";
        case CKM_SHA1_RSA_PKCS: return "CKM_SHA1_RSA_PKCS";
        case 0xd: return "CKM_RSA_PKCS_PSS";
        case 0x40: return "CKM_SHA256_RSA_PKCS";
        case 0x43: return "CKM_SHA256_RSA_PKCS_PSS";
        case 0x1041: return "CKM_ECDSA";
    }
    char hex[24];
    // Mechanisms not named above print as hex; for example, the value 600 prints as 0x258.
    std::snprintf(hex, sizeof hex, "0x%lx", m);
    return hex;
}

std::string Names(const Mechanisms& mechanisms) {
    std::string text;
    for (CK_MECHANISM_TYPE m : mechanisms) text += (text.empty() ? "" : ", ") + MechanismName(m);
    return text;
}

// The allowed mechanisms each key shows, by its CKA_ID (hex); keys that show none map to nullopt.
std::map<std::string, std::optional<Mechanisms>> KeyUses(const ObjectCalls& calls, CK_SESSION_HANDLE session) {
    std::map<std::string, std::optional<Mechanisms>> uses;
    // Public keys are read before certificates, so when both list mechanisms under one CKA_ID, the
    // public key's list is kept.
    for (CK_ULONG objectClass : {CKO_PUBLIC_KEY, CKO_CERTIFICATE}) {
        for (CK_OBJECT_HANDLE object : Objects(calls, session, objectClass)) {
            const std::optional<std::string> id = Attribute(calls, session, object, CKA_ID, kMaxIdLength);
            if (!id) continue;
            // operator[] enters every ID as nullopt first, so a key whose objects list nothing
            // stays unrestricted.
            std::optional<Mechanisms>& use = uses[Hex(*id)];
            const std::optional<std::string> bytes = Attribute(calls, session, object, CKA_ALLOWED_MECHANISMS,
                                                               kMaxMechanisms * sizeof(CK_MECHANISM_TYPE));
            // An empty list sets no limit.
            if (!bytes || bytes->empty() || bytes->size() % sizeof(CK_MECHANISM_TYPE) != 0 || use) continue;
            use.emplace(bytes->size() / sizeof(CK_MECHANISM_TYPE));
            // The raw bytes become the mechanism array: when CK_MECHANISM_TYPE is 8 bytes wide, 16
            // bytes give 2 entries.
            std::copy(bytes->begin(), bytes->end(), reinterpret_cast<char*>(use->data()));
        }
    }
    return uses;
}

}  // namespace

void ReportAllowedMechanisms(DoctorReport& report, const ObjectCalls& calls, CK_SESSION_HANDLE session,
                             const std::string& module) {
    const std::map<std::string, std::optional<Mechanisms>> uses = KeyUses(calls, session);
    // A key with no list (nullopt) has no limit, so it counts as one that may sign.
    const bool anotherMaySign = std::any_of(uses.begin(), uses.end(), [](const auto& u) {
        return !u.second || std::count(u.second->begin(), u.second->end(), CKM_SHA1_RSA_PKCS) != 0;
    });
    for (const auto& [id, use] : uses) {
        // Keys without a list get no line.
        if (!use) continue;
        const std::string key = "the key with CKA_ID " + (id.empty() ? std::string("(empty)") : id);
        if (std::count(use->begin(), use->end(), CKM_SHA1_RSA_PKCS) != 0) {
            report.Ok(kTopic, key + " may sign with CKM_SHA1_RSA_PKCS");
            continue;
        }
        // The line is WARN when some key may still sign and FAIL otherwise; the fix names the
        // module, so the command runs against the same module.
        report.Add(anotherMaySign ? Level::kWarn : Level::kFail, kTopic,
                   key + " may not sign with CKM_SHA1_RSA_PKCS (its CKA_ALLOWED_MECHANISMS: " + Names(*use) +
                       "); signing with it fails with 112 (CKR_MECHANISM_INVALID)",
                   "to make a key that may: pkcs11-tool --module " + module +
                       " --login --keypairgen --key-type rsa:2048 --id ID --allowed-mechanisms SHA1-RSA-PKCS");
    }
}

}  // namespace xmlsign
