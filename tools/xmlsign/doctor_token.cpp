// xmlsign doctor: the Cryptoki module the control loads, and the token it would sign with. The
// checks open no session that needs a PIN; they read what a token shows before login.
#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/helpers.h"
#include "tools/xmlsign/certificate.h"
#include "tools/xmlsign/ckr_names.h"
#include "tools/xmlsign/cryptoki_module.h"
#include "tools/xmlsign/doctor_checks.h"
#include "tools/xmlsign/doctor_key_use.h"

namespace xmlsign {

namespace {

// Checks the Cryptoki module named in the registry and the first token it shows, adding OK, WARN
// or FAIL lines to one shared DoctorReport. CheckToken runs the steps in this order: read the
// registry value, load the module, find each function the control calls, call C_Initialize, read
// the library info, report every slot, then check mechanisms and certificates for the first slot
// with a token. A step whose failure makes later ones meaningless returns early. Sessions are
// opened without CKF_RW_SESSION and without C_Login, and C_Finalize runs on every path after a
// successful C_Initialize.
constexpr const char* kKeyPath = "SOFTWARE\\OVREL\\SIGN";
constexpr const char* kValueName = "SigningComponent";
constexpr const char* kDefaultModule = "pk2priv.dll";
constexpr const char* kTopicModule = "Cryptoki module";
// Thirty days in seconds: 30 × 24 × 60 × 60 = 2,592,000. A certificate whose NotAfter is this
// close or closer draws a warning.
constexpr long kExpiryWarningSeconds = 30L * 24 * 60 * 60;
// Caps on counts and lengths the module reports, so that no buffer is sized by an unbounded value
// from the module; kMaxCertificateLength is 65,536 bytes.
constexpr CK_ULONG kMaxSlots = 64;
constexpr CK_ULONG kMaxMechanisms = 1024;
constexpr CK_ULONG kMaxCertificates = 16;
constexpr CK_ULONG kMaxCertificateLength = 64 * 1024;

// The functions the control calls; a module that lacks one cannot sign.
constexpr const char* kControlFunctions[] = {
    "C_Initialize", "C_Finalize", "C_GetSlotList", "C_OpenSession", "C_CloseSession", "C_Login", "C_Logout",
    "C_FindObjectsInit", "C_FindObjects", "C_FindObjectsFinal", "C_SignInit", "C_Sign", "C_GetAttributeValue"};

// A blank-padded Cryptoki text field, without the padding.
template <size_t N>
std::string PaddedText(const unsigned char (&field)[N]) {
    // All N bytes are taken, NULs included, because a Cryptoki text field has no terminator.
    std::string text(reinterpret_cast<const char*>(field), N);
    // The length 2 puts the NUL into the set, so both trailing blanks and trailing NULs are
    // trimmed. For example, "Tok1" followed by 28 blanks gives "Tok1", and an all-blank field
    // gives npos and so "".
    size_t end = text.find_last_not_of(" \0", std::string::npos, 2);
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// The fields are byte-sized, so to_string prints their numbers; major 2 and minor 40 give "2.40".
std::string Version(const CK_VERSION& v) { return std::to_string(v.major) + "." + std::to_string(v.minor); }

// The body of a FAIL or WARN line: the function's name and the readable name of its return code.
std::string Failed(const char* function, CK_RV rv) {
    return std::string(function) + " failed: " + CryptokiReturnText(rv);
}

using Module = CryptokiModule;

// The command that sets a token's user PIN anew with its security officer's PIN.
std::string InitPinCommand(const std::string& module) {
    // Used as the fix text wherever the token's user PIN must be set or reset.
    return "pkcs11-tool --module " + module + " --login --login-type so --init-pin";
}

// The module name the control would load, or nullopt when the control cannot read it.
std::optional<std::string> ModuleName(DoctorReport& report) {
    // The full path is used only in the failure text below.
    const std::string where = std::string("HKLM\\") + kKeyPath + "\\" + kValueName;
    // A missing key is only a warning: the default module name is returned and checked exactly as
    // a configured one would be.
    if (!registry::KeyExists(HKEY_LOCAL_MACHINE, kKeyPath)) {
        report.Warn("SigningComponent",
                    std::string("HKLM\\") + kKeyPath + " does not exist, so the control loads " + kDefaultModule +
                        ", the name it uses when " + kValueName + " is unset",
                    ChooseModuleCommand());
        return kDefaultModule;
    }
    // A key that exists but has no readable string value fails, and the nullopt makes CheckToken
    // stop the token checks.
    std::optional<std::string> name = registry::ReadString(HKEY_LOCAL_MACHINE, kKeyPath, kValueName);
    if (!name) {
        report.Fail("SigningComponent",
                    where + " is missing or not text; the control shows \"Reg could not be opened\" and openSession "
                            "fails with 421",
                    ChooseModuleCommand());
        return std::nullopt;
    }
    report.Ok("SigningComponent", *name);
    return name;
}

bool HasControlFunctions(DoctorReport& report, const Module& m, const std::string& name) {
    std::string missing;
    // Gathers every missing name, comma-separated, so one FAIL line lists all gaps; missing
    // C_Login and C_Sign gives "C_Login, C_Sign".
    for (const char* f : kControlFunctions)
        if (m.Get<FARPROC>(f) == nullptr) missing += std::string(missing.empty() ? "" : ", ") + f;
    if (!missing.empty()) {
        report.Fail(kTopicModule, name + " lacks " + missing + " (neither exported nor in its C_GetFunctionList)",
                    ChooseModuleCommand());
        return false;
    }
    return true;
}

void ReportLibrary(DoctorReport& report, const Module& m, const std::string& name) {
    // C_GetInfo is not in kControlFunctions, so it may be null here; its absence only warns.
    auto getInfo = m.Get<CK_C_GetInfo>("C_GetInfo");
    CK_INFO info{};
    if (getInfo == nullptr)
        return report.Warn(kTopicModule, name + " loads; it has no C_GetInfo", "nothing to do: signing does not call it");
    // A C_GetInfo that exists but returns an error is reported as FAIL, and the OK line with the
    // library details is skipped.
    if (CK_RV rv = getInfo(&info); rv != CKR_OK)
        return report.Fail(kTopicModule, Failed("C_GetInfo", rv), "check the module's own configuration and log");
    // The note about C_GetFunctionList is appended only when UsesFunctionList says the functions
    // came through it.
    report.Ok(kTopicModule, name + ": " + PaddedText(info.manufacturerID) + ", " + PaddedText(info.libraryDescription) +
                                " " + Version(info.libraryVersion) + " (Cryptoki " + Version(info.cryptokiVersion) + ")" +
                                (m.UsesFunctionList() ? ", its functions found through C_GetFunctionList" : ""));
}

// The slots, with or without a token, by the usual two calls; at most kMaxSlots of them.
CK_RV SlotList(const Module& m, CK_BBOOL tokenPresent, std::vector<CK_SLOT_ID>* slots) {
    // C_GetSlotList is in kControlFunctions, so HasControlFunctions has already ensured it is not
    // null.
    auto slotList = m.Get<CK_C_GetSlotList>("C_GetSlotList");
    CK_ULONG count = 0;
    // With a null list, this first call only asks for the count.
    if (CK_RV rv = slotList(tokenPresent, nullptr, &count); rv != CKR_OK) return rv;
    // The buffer is capped at kMaxSlots, and count is reset to the buffer's size because the
    // second call reads it as the capacity.
    slots->resize(std::min(count, kMaxSlots));
    count = slots->size();
    CK_RV rv = slotList(tokenPresent, slots->data(), &count);
    // The second call may report fewer slots than the first; the vector shrinks to that count and
    // never grows past the buffer.
    slots->resize(std::min<size_t>(count, slots->size()));
    return rv;
}

// The words for the PIN state flags of a token, the level they deserve and what fixes it.
Level PinState(CK_FLAGS flags, const std::string& module, std::string* words, std::string* fix) {
    // A locked PIN outranks every other flag and is the only PIN state that fails.
    if (flags & CKF_USER_PIN_LOCKED) {
        *fix = "to have the security officer set a new PIN: " + InitPinCommand(module);
        return *words = "the PIN is locked; ask for it to be unlocked", Level::kFail;
    }
    // Final-try and count-low share one fix; the two ifs below pick the words, with final try
    // checked first.
    if (flags & (CKF_USER_PIN_FINAL_TRY | CKF_USER_PIN_COUNT_LOW))
        *fix = "to set a new PIN: " + InitPinCommand(module) + "; or log in once with the right one: pkcs11-tool --module " +
               module + " --login --test";
    if (flags & CKF_USER_PIN_FINAL_TRY) return *words = "one PIN try left", Level::kWarn;
    if (flags & CKF_USER_PIN_COUNT_LOW)
        return *words = "a wrong PIN was entered since the last login; few tries are left", Level::kWarn;
    // Checked last, so "must be changed" shows only when neither try-counter flag is set.
    if (flags & CKF_USER_PIN_TO_BE_CHANGED) {
        *fix = "to change it: pkcs11-tool --module " + module + " --login --change-pin";
        return *words = "the PIN must be changed", Level::kWarn;
    }
    // With no PIN flag set, *fix is left untouched.
    return *words = "PIN not blocked", Level::kOk;
}

// Reports one slot. used marks the slot the control would sign with; only that slot's problems may
// end as WARN or FAIL.
void ReportToken(DoctorReport& report, const Module& m, const std::string& module, CK_SLOT_ID slot, bool used) {
    const std::string topic = "slot " + std::to_string(slot);
    auto getSlotInfo = m.Get<CK_C_GetSlotInfo>("C_GetSlotInfo");
    auto getTokenInfo = m.Get<CK_C_GetTokenInfo>("C_GetTokenInfo");
    CK_SLOT_INFO slotInfo{};
    std::string slotText;
    // A failing C_GetSlotInfo only drops the slot description; slotInfo stays zero-filled.
    if (getSlotInfo != nullptr && getSlotInfo(slot, &slotInfo) == CKR_OK)
        slotText = PaddedText(slotInfo.slotDescription) + ", ";
    // When the module has C_GetSlotInfo, a slot without CKF_TOKEN_PRESENT ends with an OK line.
    // Without C_GetSlotInfo, C_GetTokenInfo is always tried.
    if (getSlotInfo != nullptr && !(slotInfo.flags & CKF_TOKEN_PRESENT))
        return report.Ok(topic, slotText + "no token present");
    CK_TOKEN_INFO token{};
    if (getTokenInfo == nullptr)
        return report.Warn(topic, slotText + "the module has no C_GetTokenInfo", "nothing to do: signing does not call it");
    // A C_GetTokenInfo error fails the used slot and only warns for any other slot.
    if (CK_RV rv = getTokenInfo(slot, &token); rv != CKR_OK)
        return report.Add(used ? Level::kFail : Level::kWarn, topic, slotText + Failed("C_GetTokenInfo", rv),
                          "take the token out and insert it again");
    std::string pinWords, fix;
    // PinState gives the starting level and fix; the two checks below may overrule both.
    Level level = PinState(token.flags, module, &pinWords, &fix);
    std::string text = slotText + "token \"" + PaddedText(token.label) + "\", serial " + PaddedText(token.serialNumber) +
                       ", token present, " + (token.flags & CKF_TOKEN_INITIALIZED ? "initialised" : "not initialised") +
                       ", " + (token.flags & CKF_LOGIN_REQUIRED ? "login required" : "no login required") +
                       ", " + (token.flags & CKF_USER_PIN_INITIALIZED ? "user PIN set" : "no user PIN set") +
                       ", " + pinWords;
    // No user PIN set is a failure whatever the PIN flags said.
    if (!(token.flags & CKF_USER_PIN_INITIALIZED)) {
        level = Level::kFail;
        fix = "to set it: " + InitPinCommand(module);
    }
    // Checked after the user PIN, so for an uninitialised token this fix wins; it also sets the
    // PIN.
    if (!(token.flags & CKF_TOKEN_INITIALIZED)) {
        level = Level::kFail;
        fix = "to initialise it and set its PIN: pkcs11-tool --module " + module + " --init-token --label NAME && " +
              InitPinCommand(module);
    }
    if (!used) {  // its state does not matter for signing
        text += " (not used: the control signs with the first token)";
        level = Level::kOk;
    }
    // The fix is shown only on WARN or FAIL lines.
    report.Add(level, topic, text, level == Level::kOk ? "" : fix);
}

void ReportMechanism(DoctorReport& report, const Module& m, CK_SLOT_ID slot) {
    const std::string topic = "mechanism";
    // C_GetMechanismList is not in kControlFunctions, so a module may lack it; then the line only
    // warns.
    auto list = m.Get<CK_C_GetMechanismList>("C_GetMechanismList");
    const std::string sign = "to see whether the token signs: xmlsign sign FILE";
    if (list == nullptr) return report.Warn(topic, "the module has no C_GetMechanismList; CKM_SHA1_RSA_PKCS unknown", sign);
    CK_ULONG count = 0;
    // The same two-call pattern as SlotList: first the count, then a buffer capped at
    // kMaxMechanisms (1,024) entries.
    if (CK_RV rv = list(slot, nullptr, &count); rv != CKR_OK)
        return report.Fail(topic, Failed("C_GetMechanismList", rv), sign);
    std::vector<CK_MECHANISM_TYPE> mechanisms(std::min(count, kMaxMechanisms));
    count = mechanisms.size();
    if (CK_RV rv = list(slot, mechanisms.data(), &count); rv != CKR_OK)
        return report.Fail(topic, Failed("C_GetMechanismList", rv), sign);
    mechanisms.resize(std::min<size_t>(count, mechanisms.size()));
    // A token whose list lacks CKM_SHA1_RSA_PKCS fails this check.
    if (std::find(mechanisms.begin(), mechanisms.end(), CKM_SHA1_RSA_PKCS) == mechanisms.end())
        return report.Fail(topic, "slot " + std::to_string(slot) + " does not offer CKM_SHA1_RSA_PKCS",
                           "use a token (or Cryptoki module) that signs with RSA over SHA-1");
    report.Ok(topic, "slot " + std::to_string(slot) + " offers CKM_SHA1_RSA_PKCS");
}

// The DER bytes of a certificate object, read with the usual two calls and a bounded length.
std::optional<std::string> CertificateValue(const Module& m, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object) {
    // C_GetAttributeValue is in kControlFunctions, so it is not null.
    auto getAttribute = m.Get<CK_C_GetAttributeValue>("C_GetAttributeValue");
    // With pValue null, the first call only fills ulValueLen. A length of 0 or over 65,536 is
    // refused before anything is allocated.
    CK_ATTRIBUTE attribute{CKA_VALUE, nullptr, 0};
    if (getAttribute(session, object, &attribute, 1) != CKR_OK || attribute.ulValueLen == 0 ||
        attribute.ulValueLen > kMaxCertificateLength)
        return std::nullopt;
    std::string value(attribute.ulValueLen, '\0');
    attribute.pValue = value.data();
    // The second call writes the bytes. A length larger than the buffer is refused; a shorter one
    // trims the string.
    if (getAttribute(session, object, &attribute, 1) != CKR_OK || attribute.ulValueLen > value.size())
        return std::nullopt;
    value.resize(attribute.ulValueLen);
    return value;
}

void ReportCertificate(DoctorReport& report, const std::optional<std::string>& der, const std::string& module) {
    const std::string topic = "certificate";
    // A new certificate for the same key goes on the token under the key's CKA_ID.
    const std::string replace = "to put a new certificate for the key on the token: pkcs11-tool --module " + module +
                                " --login --write-object NEW-CERT.der --type cert --id ID";
    // der is nullopt when reading the value failed; that case and a value FromDer rejects give the
    // same warning.
    std::optional<Certificate> c = der ? Certificate::FromDer(*der) : std::nullopt;
    if (!c) return report.Warn(topic, "a certificate object whose value is no readable X.509 certificate", replace);
    const std::time_t now = std::time(nullptr);
    const std::string text = c->Subject() + ", valid to " + FormatTime(c->NotAfter());
    // The tests run in this order: expired, not yet valid, within 30 days. Only the first that
    // holds is reported, and each is only a warning.
    if (c->NotAfter() < now) return report.Warn(topic, text + ": expired", replace);
    if (c->NotBefore() > now) return report.Warn(topic, text + ": not valid yet", "wait, or " + replace);
    // Example: a NotAfter 10 days ahead gives 864,000 ≤ 2,592,000, so the certificate warns.
    if (c->NotAfter() - now <= kExpiryWarningSeconds)
        return report.Warn(topic, text + ": expires within 30 days", "renew it; " + replace);
    report.Ok(topic, text);
}

// The certificates readable before login, and what the token's objects show of its keys' use.
void ReportCertificates(DoctorReport& report, const Module& m, const std::string& module, CK_SLOT_ID slot) {
    const std::string topic = "certificate";
    // All five functions are in kControlFunctions, so none is null here.
    auto open = m.Get<CK_C_OpenSession>("C_OpenSession");
    auto close = m.Get<CK_C_CloseSession>("C_CloseSession");
    auto findInit = m.Get<CK_C_FindObjectsInit>("C_FindObjectsInit");
    auto find = m.Get<CK_C_FindObjects>("C_FindObjects");
    auto findFinal = m.Get<CK_C_FindObjectsFinal>("C_FindObjectsFinal");
    CK_SESSION_HANDLE session = 0;
    // The session is read-only and there is no C_Login, so only objects visible before login are
    // found.
    if (CK_RV rv = open(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session); rv != CKR_OK)
        return report.Fail(topic, Failed("C_OpenSession", rv), "take the token out and insert it again");
    CK_ULONG certificateClass = CKO_CERTIFICATE;
    // The template matches every object whose class is CKO_CERTIFICATE.
    CK_ATTRIBUTE templ{CKA_CLASS, &certificateClass, sizeof certificateClass};
    std::vector<CK_OBJECT_HANDLE> objects(kMaxCertificates);
    CK_ULONG found = 0;
    CK_RV rv = findInit(session, &templ, 1);
    if (rv == CKR_OK) {
        // One C_FindObjects call returns at most 16 handles; no further certificates are looked
        // at. FindObjectsFinal runs only when the init succeeded, and it ends the search before
        // attribute reads use the session.
        rv = find(session, objects.data(), kMaxCertificates, &found);
        findFinal(session);
    }
    if (rv != CKR_OK) {
        report.Warn(topic, Failed("looking for certificates", rv), "to see whether the token signs: xmlsign sign FILE");
    } else if (found == 0) {
        report.Warn(topic, "no certificate is readable before login; the control reads it after the PIN",
                    "nothing to do if signing shows it: xmlsign sign FILE");
    } else {
        // The min bounds the loop to the buffer even if the module reports more than
        // kMaxCertificates found.
        for (CK_ULONG i = 0; i < std::min(found, kMaxCertificates); ++i)
            ReportCertificate(report, CertificateValue(m, session, objects[i]), module);
    }
    // The key-use check runs on the same session whatever the certificate search gave, and before
    // the session closes.
    ReportAllowedMechanisms(report, {findInit, find, findFinal, m.Get<CK_C_GetAttributeValue>("C_GetAttributeValue")},
                            session, module);
    close(session);
}

}  // namespace

// Returns early at each step a later one needs: no module name, a module that does not load, a
// missing function, or a failed C_Initialize.
void CheckToken(DoctorReport& report) {
    std::optional<std::string> name = ModuleName(report);
    if (!name) return;
    Module m;
    if (std::string error; !m.Load(*name, &error)) return report.Fail(kTopicModule, error, ChooseModuleCommand());
    if (!HasControlFunctions(report, m, *name)) return;
    // C_Initialize with null arguments; after this point every path reaches C_Finalize.
    if (CK_RV rv = m.Get<CK_C_Initialize>("C_Initialize")(nullptr); rv != CKR_OK)
        return report.Fail(kTopicModule, Failed("C_Initialize", rv),
                           "check the module's own configuration (SoftHSM2: SOFTHSM2_CONF; OpenSC: opensc.conf)");
    ReportLibrary(report, m, *name);

    std::vector<CK_SLOT_ID> all, present;
    // First all slots, then only the slots with a token; the first slot with a token is the one
    // the control would use.
    CK_RV rv = SlotList(m, CK_FALSE, &all);
    if (rv == CKR_OK) rv = SlotList(m, CK_TRUE, &present);
    if (rv != CKR_OK) {
        report.Fail("slots", Failed("C_GetSlotList", rv), "check the module's own configuration and log");
    } else {
        // Every slot is reported, and only present[0] counts as used.
        for (CK_SLOT_ID slot : all) ReportToken(report, m, *name, slot, !present.empty() && slot == present[0]);
        if (present.empty()) {
            // A card not inserted yet is the everyday case, not a fault: the control asks for it.
            report.Warn("slots", "no slot holds a token; the control asks to insert the smart card",
                        "insert the smart card, or make a software token: softhsm2-util --init-token --free --label NAME");
        } else {
            ReportMechanism(report, m, present[0]);
            ReportCertificates(report, m, *name, present[0]);
        }
    }
    // Reached on every path after a successful C_Initialize; the return value is ignored.
    m.Get<CK_C_Finalize>("C_Finalize")(nullptr);
}

}  // namespace xmlsign
