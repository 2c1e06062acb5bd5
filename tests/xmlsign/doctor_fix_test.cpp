// xmlsign doctor says what fixes each problem it finds, and the commands it gives do fix them; and
// it reads a key's allowed mechanisms where the token shows them before login.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/cryptoki.h"
#include "tests/support/built_tree.h"
#include "tests/support/lines.h"
#include "tests/support/run_command.h"
#include "tests/support/softhsm_token.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::kBin;
using testing_support::kLib;
using testing_support::RunCommand;
using testing_support::RunOrThrow;
using testing_support::ShellQuote;


// Output includes stderr and the exit status is dropped; callers here need only the report text.
// environment goes in front as shell assignments, for example "MOCK_P11_TOKEN_FLAGS=263180
// ...xmlsign doctor --json 2>&1".
std::string Doctor(const std::string& environment = "", const std::string& options = "") {
    return RunCommand(environment + " " + kBin + "xmlsign doctor " + options + " 2>&1").out;
}

// /f lets the value be overwritten without a prompt. The module path is shell-quoted because it is
// spliced into a shell command.
void SetModule(const std::string& module) {
    RunOrThrow(kBin + "reg add \"HKLM\\SOFTWARE\\OVREL\\SIGN\" /v SigningComponent /t REG_SZ /d " + ShellQuote(module) +
               " /f");
}

// A WARN or FAIL finding of the JSON report: its line, and its fix (nullopt when it has none).
struct Problem {
    std::string line;
    std::optional<std::string> fix;
};

// The JSON report's WARN and FAIL findings, one per line as the report writes them.
std::vector<Problem> Problems(const std::string& json) {
    // Only lines holding a WARN or FAIL level object count. OK findings are skipped even when they
    // carry text.
    std::vector<Problem> problems;
    for (const std::string& line : testing_support::SplitLines(json)) {
        if (line.find("{\"level\": \"WARN\"") == std::string::npos && line.find("{\"level\": \"FAIL\"") == std::string::npos)
            continue;
        Problem p{line, std::nullopt};
        const std::string key = ", \"fix\": \"";
        if (const std::size_t at = line.find(key); at != std::string::npos) {
            // The loop copies characters up to the first unescaped quote, and a backslash takes
            // the next character literally. For example, \"HKLM\\SOFTWARE becomes "HKLM\SOFTWARE.
            std::string fix;  // the JSON string, unescaped (the texts hold only \" and \\ escapes)
            for (std::size_t i = at + key.size(); i < line.size() && line[i] != '"'; ++i)
                fix += line[i] == '\\' ? line[++i] : line[i];
            p.fix = fix;
        }
        problems.push_back(p);
    }
    return problems;
}

// The command a fix ends with: what follows "to ...: ".
std::string CommandOf(const std::string& fix) { return fix.substr(fix.find(": ") + 2); }

// All six modules are registered with a single regsvr call.
void RegisterAll() {
    std::string modules;
    for (const char* m : {"Signing.so", "Base64Lib.so", "xmldom.so", "KeyFileSigner.so", "CommonDialog.so", "signer.so"})
        modules += " " + kLib + m;
    RunOrThrow(kBin + "regsvr" + modules);
}

TEST(XmlsignDoctorFixes, EveryWarnAndFailSaysWhatFixesIt) {
    // Each case ORs further bits onto this base. "no user PIN" leaves out its 0x8 bit and "not
    // initialised" leaves out its 0x400 bit. 0x30000 in "final try" is 0x10000 | 0x20000, the same
    // pair doctor_test's "final try" sets.
    constexpr unsigned long kUsable = 0x400 | 0x4 | 0x8;
    const struct {
        const char* name;
        bool registered;
        const char* module;  // nullptr: SigningComponent unset
        std::string environment;
    } cases[] = {
        {"nothing registered, no SigningComponent", false, nullptr, ""},
        {"a module that does not exist", true, "/nowhere/libtoken.so", ""},
        {"PIN locked", true, MOCK_CRYPTOKI, "MOCK_P11_TOKEN_FLAGS=" + std::to_string(kUsable | 0x40000)},
        {"final try", true, MOCK_CRYPTOKI, "MOCK_P11_TOKEN_FLAGS=" + std::to_string(kUsable | 0x30000)},
        {"PIN to be changed", true, MOCK_CRYPTOKI, "MOCK_P11_TOKEN_FLAGS=" + std::to_string(kUsable | 0x80000)},
        {"no user PIN", true, MOCK_CRYPTOKI, "MOCK_P11_TOKEN_FLAGS=" + std::to_string(0x400 | 0x4)},
        {"not initialised", true, MOCK_CRYPTOKI, "MOCK_P11_TOKEN_FLAGS=" + std::to_string(0x4 | 0x8)},
        {"no signing mechanism", true, MOCK_CRYPTOKI, "MOCK_P11_MECHANISMS=1,0x40"},
    };
    // The ScopedPrefix is declared inside the loop, so each case gets a new one that is destroyed
    // when the iteration ends.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedPrefix prefix;
        if (c.registered) RegisterAll();
        if (c.module) SetModule(c.module);
        const std::vector<Problem> problems = Problems(Doctor(c.environment, "--json"));
        // Every scenario here must raise at least one WARN or FAIL finding.
        EXPECT_FALSE(problems.empty());
        for (const Problem& p : problems) {
            // ASSERT returns from the whole test body, so a problem without a fix also skips the
            // remaining cases.
            ASSERT_TRUE(p.fix.has_value()) << p.line;
            EXPECT_FALSE(p.fix->empty()) << p.line;
        }
        // The text report ends each of those lines with the same words.
        const std::string text = Doctor(c.environment);
        for (const Problem& p : problems) {
            if (p.fix) {
                // In the text report, the fix must be the last thing on its line, set off by "; ".
                EXPECT_NE(text.find("; " + *p.fix + "\n"), std::string::npos) << *p.fix << "\n" << text;
            }
        }
    }
}

// Run as given, the regsvr and reg add commands clear the lines they end; the module named in the
// reg add is the user's own (here the SoftHSM2 module).
TEST(XmlsignDoctorFixes, TheCommandsItGivesFixIt) {
    // Nothing is registered and SigningComponent is not set, so the report names the default
    // module and gives fixes for both.
    testing_support::SoftHsmToken token(true, 365);
    testing_support::ScopedPrefix prefix;
    const std::string before = Doctor("", "--json");
    EXPECT_NE(before.find("pk2priv.dll, the name it uses when SigningComponent is unset"), std::string::npos) << before;
    int registered = 0, named = 0;
    for (const Problem& p : Problems(before)) {
        ASSERT_TRUE(p.fix.has_value()) << p.line;
        std::string command = CommandOf(*p.fix);
        // regsvr fixes run exactly as printed, with kBin in front.
        if (command.starts_with("regsvr ")) {
            RunOrThrow(kBin + command);
            ++registered;
        } else if (command.starts_with("reg add ")) {
            // The value between " /d " and the last " /f" is swapped for the SoftHSM2 module. For
            // example, "... /d pk2priv.dll /f" becomes "... /d <kSoftHsmModule> /f". The
            // swapped-in path is not shell-quoted.
            const std::size_t from = command.find(" /d ") + 4, to = command.rfind(" /f");
            command.replace(from, to - from, testing_support::kSoftHsmModule);
            RunOrThrow(kBin + command);
            ++named;
        }
    }
    // Exactly six regsvr fixes are expected from this unregistered prefix.
    EXPECT_EQ(registered, 6) << before;
    EXPECT_GE(named, 1) << before;
    const std::string after = Doctor();
    // After the fixes, no line after the first may start with WARN or FAIL. The OK line below
    // shows that the SoftHSM2 module took effect.
    EXPECT_EQ(after.find("\nWARN"), std::string::npos) << after;
    EXPECT_EQ(after.find("\nFAIL"), std::string::npos) << after;
    EXPECT_NE(after.find("OK   SigningComponent: " + std::string(testing_support::kSoftHsmModule)), std::string::npos)
        << after;
}

// Puts a public key object with CKA_ID 42 and these allowed mechanisms on the SoftHSM2 token, as a
// token's own tool may make it (pkcs11-tool cannot set them on a public key).
void AddRestrictedPublicKey(const std::vector<CK_MECHANISM_TYPE>& allowed) {
    void* module = dlopen(testing_support::kSoftHsmModule, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) throw std::runtime_error(dlerror());
    auto get = [&](const char* name) {
        void* f = dlsym(module, name);
        if (f == nullptr) throw std::runtime_error(std::string("no ") + name);
        return f;
    };
    auto check = [](CK_RV rv, const char* what) {
        if (rv != CKR_OK) throw std::runtime_error(std::string(what) + " failed: " + std::to_string(rv));
    };
    CK_OBJECT_CLASS publicKey = CKO_PUBLIC_KEY;
    CK_ULONG rsa = CKK_RSA;
    CK_BBOOL yes = CK_TRUE;
    // The modulus is 128 bytes of one repeated value and the exponent bytes 1,0,1 are 65537. The
    // key is never used to verify anything; the doctor only reads its attributes.
    CK_BYTE id = 0x42, exponent[] = {1, 0, 1}, modulus[128];
    for (CK_BYTE& b : modulus) b = 0xC5;
    // CK_ATTRIBUTE's pValue is a non-const pointer, so the mechanisms are copied into a vector
    // that can be modified.
    std::vector<CK_MECHANISM_TYPE> mechanisms = allowed;
    CK_ATTRIBUTE templ[] = {
        {CKA_CLASS, &publicKey, sizeof publicKey},
        {CKA_KEY_TYPE, &rsa, sizeof rsa},
        {CKA_TOKEN, &yes, sizeof yes},
        {CKA_ID, &id, sizeof id},
        {CKA_MODULUS, modulus, sizeof modulus},
        {CKA_PUBLIC_EXPONENT, exponent, sizeof exponent},
        {CKA_ALLOWED_MECHANISMS, mechanisms.data(), mechanisms.size() * sizeof(CK_MECHANISM_TYPE)},
    };
    // The PIN is copied into a string so that data() gives the mutable buffer C_Login takes.
    std::string pin = testing_support::SoftHsmToken::kUserPin;
    CK_SLOT_ID slots[4];
    // count goes in as the array's capacity and comes back as the number of slots found; only the
    // first slot is used.
    CK_ULONG count = 4;
    CK_SESSION_HANDLE session = 0;
    CK_OBJECT_HANDLE object = 0;
    check(reinterpret_cast<CK_C_Initialize>(get("C_Initialize"))(nullptr), "C_Initialize");
    check(reinterpret_cast<CK_C_GetSlotList>(get("C_GetSlotList"))(CK_TRUE, slots, &count), "C_GetSlotList");
    check(reinterpret_cast<CK_C_OpenSession>(get("C_OpenSession"))(slots[0], CKF_SERIAL_SESSION | 0x2 /* RW */, nullptr,
                                                                   nullptr, &session),
          "C_OpenSession");
    check(reinterpret_cast<CK_C_Login>(get("C_Login"))(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(pin.data()),
                                                       static_cast<CK_ULONG>(pin.size())),
          "C_Login");
    check(reinterpret_cast<CK_C_CreateObject>(get("C_CreateObject"))(session, templ, std::size(templ), &object),
          "C_CreateObject");
    // The results of teardown are not checked; only the calls that set up the object and create it
    // must succeed.
    reinterpret_cast<CK_C_Logout>(get("C_Logout"))(session);
    reinterpret_cast<CK_C_CloseSession>(get("C_CloseSession"))(session);
    reinterpret_cast<CK_C_Finalize>(get("C_Finalize"))(nullptr);
}

TEST(XmlsignDoctorFixes, AKeyThatMayNotUseTheSigningMechanismFails) {
    const struct {
        const char* name;
        std::vector<CK_MECHANISM_TYPE> allowed;
        const char* line;
    } cases[] = {
        {"PSS only", {0xd}, "FAIL key use: the key with CKA_ID 42 may not sign with CKM_SHA1_RSA_PKCS "
                            "(its CKA_ALLOWED_MECHANISMS: CKM_RSA_PKCS_PSS); signing with it fails with 112"},
        {"SHA-1 among others", {0xd, 0x6}, "OK   key use: the key with CKA_ID 42 may sign with CKM_SHA1_RSA_PKCS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::SoftHsmToken token(false, 365);
        // The key goes on the token before the prefix is set up and the classes are registered, so
        // the doctor finds it when it reads the token.
        AddRestrictedPublicKey(c.allowed);
        testing_support::ScopedPrefix prefix;
        RegisterAll();
        SetModule(testing_support::kSoftHsmModule);
        const std::string report = Doctor();
        EXPECT_NE(report.find(c.line), std::string::npos) << report;
    }
}

}  // namespace
