// xmlsign doctor against a real token (SoftHSM2) and against the scriptable Cryptoki module for
// the states a real token will not show on demand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/built_tree.h"
#include "tests/support/run_command.h"
#include "tests/support/softhsm_token.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::kBin;
using testing_support::kLib;
using testing_support::RunCommand;
using testing_support::RunOrThrow;
using testing_support::ShellQuote;


// The fixture member prefix_ is constructed before GoogleTest calls SetUp, so the six
// registrations made there go into it.
class XmlsignDoctor : public ::testing::Test {
protected:
    void SetUp() override {
        std::string modules;
        for (const char* m : {"Signing.so", "Base64Lib.so", "xmldom.so", "KeyFileSigner.so", "CommonDialog.so", "signer.so"})
            modules += " " + kLib + m;
        RunOrThrow(kBin + "regsvr" + modules);
    }
    void SetModule(const std::string& module) {
        RunOrThrow(kBin + "reg add \"HKLM\\SOFTWARE\\OVREL\\SIGN\" /v SigningComponent /t REG_SZ /d " +
                   ShellQuote(module) + " /f");
    }
    // Unlike the fix tests' helper, this one returns the exit status too, so tests can check 0 for
    // a clean or WARN-only report and 1 when a FAIL is present.
    testing_support::CommandResult Doctor(const std::string& environment = "", const std::string& options = "") {
        return RunCommand(environment + " " + kBin + "xmlsign doctor " + options + " 2>&1");
    }
    // Each place where start occurs is tried, and it counts only at the start of the output or
    // right after a newline. The line runs to the next newline, or to the end when there is none.
    // For example, in "x OK   slot 1\nOK   slot 11: token", the first "OK   slot" is skipped
    // because it sits mid-line. An empty part matches any such line.
    static bool HasLine(const std::string& out, const std::string& start, const std::string& part) {
        for (size_t at = out.find(start); at != std::string::npos; at = out.find(start, at + 1)) {
            std::string line = out.substr(at, out.find('\n', at) - at);
            if ((at == 0 || out[at - 1] == '\n') && line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    testing_support::ScopedPrefix prefix_;
};

// Every listed topic must have an OK line, and with no WARN or FAIL anywhere the exit status must
// be 0.
TEST_F(XmlsignDoctor, SoftHsmTokenIsReportedOk) {
    testing_support::SoftHsmToken token(true, 365);
    SetModule(testing_support::kSoftHsmModule);
    testing_support::CommandResult r = Doctor();
    for (const char* topic :
         {"control", "Base64Lib", "DOM", "key-file signer", "Open-file dialog", "signer", "SigningComponent"})
        EXPECT_TRUE(HasLine(r.out, std::string("OK   ") + topic + ": ", "")) << topic << "\n" << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   Cryptoki module: ", "SoftHSM")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   slot ", "token \"chequesign-test\", serial ")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   slot ", "token present, initialised, login required, user PIN set, PIN not blocked"))
        << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   mechanism: ", "offers CKM_SHA1_RSA_PKCS")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   certificate: ", "CN=chequesign-test, valid to ")) << r.out;
    EXPECT_EQ(r.out.find("WARN"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;

    // The JSON report must end with the same status as the text report and carry the same
    // mechanism finding as an object.
    testing_support::CommandResult json = Doctor("", "--json");
    EXPECT_EQ(json.status, r.status);
    EXPECT_NE(json.out.find("{\"level\": \"OK\", \"topic\": \"mechanism\", \"text\": \"slot "), std::string::npos)
        << json.out;
}

// The card signs without the key-file classes, so their absence warns; the signer's own classes fail.
TEST_F(XmlsignDoctor, AMissingClassFailsUnlessOnlyKeyFilesNeedIt) {
    testing_support::SoftHsmToken token(true, 365);
    SetModule(testing_support::kSoftHsmModule);
    // Only the key-file classes are removed first. They give WARN lines and the status stays 0,
    // which shows that a WARN alone does not change the exit status.
    RunOrThrow(kBin + "regsvr /u " + kLib + "KeyFileSigner.so " + kLib + "CommonDialog.so");
    testing_support::CommandResult r = Doctor();
    EXPECT_TRUE(HasLine(r.out, "WARN key-file signer: ", "is not registered")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "WARN Open-file dialog: ", "signing with a key file cannot work")) << r.out;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;

    // Removing a class the signer itself needs turns the report into a FAIL with status 1.
    RunOrThrow(kBin + "regsvr /u " + kLib + "Base64Lib.so");
    r = Doctor();
    EXPECT_TRUE(HasLine(r.out, "FAIL Base64Lib: ", "is not registered")) << r.out;
    EXPECT_EQ(r.status, 1) << r.out;
}

// A user who is not root, with the prefix as a system install leaves it: both scopes, the key
// store and the logs (which cannot go beside the signer) are fine; a user scope others can write is
// refused with the command that mends it.
TEST_F(XmlsignDoctor, ScopesKeyStoreAndLogsOfAUserWhoIsNotRoot) {
    // Switching to user 65534 needs an effective uid of 0, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    testing_support::TempDir home;
    // With these modes user 65534 can read the prefix and its hive but not write them, which gives
    // the expected "not writable by you". The temporary home is given to that user.
    ASSERT_EQ(0, ::chmod(prefix_.dir().str().c_str(), 0755));
    ASSERT_EQ(0, ::chmod((prefix_.dir().str() + "/hklm.hive").c_str(), 0644));
    ASSERT_EQ(0, ::chown(home.str().c_str(), 65534, 65534));
    // setpriv drops to uid and gid 65534 and clears the supplementary groups. XDG_STATE_HOME is
    // set empty, so the expected log folder is derived from HOME as home/.local/state/chequesign.
    const std::string asNobody = "HOME=" + home.str() + " XDG_STATE_HOME= setpriv --reuid=65534 --regid=65534 --clear-groups";
    testing_support::CommandResult r = Doctor(asNobody);
    const std::string user = home.str() + "/.chequesign";
    EXPECT_TRUE(HasLine(r.out, "OK   machine scope: ", prefix_.dir().str() + " (CHEQUESIGN_PREFIX), owner root, readable, not writable by you; classes you register go to your user scope")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   user scope: ", user + " (CHEQUESIGN_USER_PREFIX is unset), owner nobody, readable, writable by you")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   key store: ", user + "/keys (made on first use)")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   logs: ", "written in " + home.str() + "/.local/state/chequesign (SignerErrorLog.txt, SignerTrace.txt), as you cannot write in the signer's folder")) << r.out;

    // A mode of 0777 lets other users write to the user scope, and the doctor must refuse it with
    // error 5 and give the chmod 700 command.
    ASSERT_EQ(0, ::chmod(user.c_str(), 0777));
    r = Doctor(asNobody);
    EXPECT_TRUE(HasLine(r.out, "FAIL user scope: ", "refused (error 5); fix: chmod 700 " + user)) << r.out;
    EXPECT_EQ(r.status, 1) << r.out;
}

TEST_F(XmlsignDoctor, CertificateThatExpiresSoonIsFlagged) {
    // The second argument is 30 here, against 365 elsewhere, and the expected WARN reads "expires
    // within 30 days".
    testing_support::SoftHsmToken token(true, 30);
    SetModule(testing_support::kSoftHsmModule);
    testing_support::CommandResult r = Doctor();
    EXPECT_TRUE(HasLine(r.out, "WARN certificate: ", "CN=chequesign-test, valid to ")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "WARN certificate: ", ": expires within 30 days")) << r.out;
}

TEST_F(XmlsignDoctor, TokenStatesOfTheScriptableModuleInWords) {
    SetModule(MOCK_CRYPTOKI);
    // For example, "final try" sends kUsable | 0x10000 | 0x20000 = 197644 and "locked" sends
    // kUsable | 0x40000 = 263180. "not initialised" sends only 12, leaving out the 0x400 bit
    // kUsable has.
    constexpr unsigned long kUsable = 0x400 | 0x4 | 0x8;  // initialised, login required, user PIN set
    struct Case {
        const char* name;
        std::string environment;
        const char* line;
        const char* words;
    } cases[] = {
        {"usable", "", "OK   slot 11: ", "token \"mock token\", serial MOCK-11"},
        {"PIN count low", "MOCK_P11_TOKEN_FLAGS=" + std::to_string(kUsable | 0x10000), "WARN slot 11: ",
         "a wrong PIN was entered since the last login"},
        {"final try", "MOCK_P11_TOKEN_FLAGS=" + std::to_string(kUsable | 0x10000 | 0x20000), "WARN slot 11: ",
         "one PIN try left"},
        {"locked", "MOCK_P11_TOKEN_FLAGS=" + std::to_string(kUsable | 0x40000), "FAIL slot 11: ",
         "the PIN is locked; ask for it to be unlocked"},
        {"not initialised", "MOCK_P11_TOKEN_FLAGS=" + std::to_string(0x4 | 0x8), "FAIL slot 11: ", "not initialised"},
        {"no signing mechanism", "MOCK_P11_MECHANISMS=1,0x40", "FAIL mechanism: ",
         "slot 11 does not offer CKM_SHA1_RSA_PKCS"},
    };
    // Each case runs the doctor once against the same registered module, changing only the
    // environment the scriptable module reads.
    for (const Case& c : cases) {
        testing_support::CommandResult r = Doctor(c.environment);
        EXPECT_TRUE(HasLine(r.out, c.line, c.words)) << c.name << "\n" << r.out;
        // A token in any of these states still leaves the module line OK.
        EXPECT_TRUE(HasLine(r.out, "OK   Cryptoki module: ", "chequesign tests, scriptable token 1.2 (Cryptoki 2.40)"))
            << c.name << "\n" << r.out;
        // Only the FAIL cases pin the exit status; the status of the WARN cases is left unchecked.
        if (std::string(c.line).starts_with("FAIL")) {
            EXPECT_EQ(r.status, 1) << c.name;
        }
    }
}

TEST_F(XmlsignDoctor, ModuleThatCannotBeUsed) {
    testing_support::TempDir dir;
    const std::string notLibrary = (dir.path() / "notalibrary.so").string();
    testing_support::WriteFile(notLibrary, "this is no shared object\n");
    struct Case {
        const char* name;
        std::string setup;
        const char* line;
        const char* words;
    } cases[] = {
        {"no value", "reg add \"HKLM\\SOFTWARE\\OVREL\\SIGN\" /f", "FAIL SigningComponent: ",
         "is missing or not text; the control shows \"Reg could not be opened\" and openSession fails with 421"},
        // Without the key the control falls back to its default module, which this machine lacks.
        {"no key", "", "WARN SigningComponent: ", "does not exist, so the control loads pk2priv.dll, the name it uses when SigningComponent is unset"},
        {"a path that does not exist", "", "FAIL Cryptoki module: ", "/nowhere/libtoken.so"},
        {"a file that is no library", "", "FAIL Cryptoki module: ", notLibrary.c_str()},
        {"a library that is no Cryptoki module", "", "FAIL Cryptoki module: ", "lacks C_Initialize"},
    };
    // modules[i] belongs to cases[i]. An empty entry deletes the key, then runs that case's setup
    // if it has one; the last entry is a real shared library that does not export C_Initialize.
    const std::string modules[] = {"", "", "/nowhere/libtoken.so", notLibrary, kLib + "Base64Lib.so"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (modules[i].empty()) {
            // The key may not exist yet, so the delete goes through RunCommand with its output
            // discarded, and a failure does not stop the test.
            RunCommand(kBin + "reg delete \"HKLM\\SOFTWARE\\OVREL\\SIGN\" /f >/dev/null 2>&1");
            if (!c.setup.empty()) RunOrThrow(kBin + c.setup);
        } else {
            SetModule(modules[i]);
        }
        testing_support::CommandResult r = Doctor();
        // Status 1 is required in all five cases, including the one whose expected
        // SigningComponent line is only a WARN.
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
        EXPECT_TRUE(HasLine(r.out, c.line, c.words)) << c.name << "\n" << r.out;
        // Each ends with the command that points the control at p11-kit's proxy.
        EXPECT_TRUE(HasLine(r.out, c.line, std::string("; to sign with any token p11-kit knows: reg add ") +
                                               "\"HKLM\\SOFTWARE\\OVREL\\SIGN\" /v SigningComponent /t REG_SZ /d " +
                                               testing_support::kP11KitProxy + " /f"))
            << c.name << "\n" << r.out;
    }
}

// p11-kit's proxy exports only C_GetFunctionList; so does this build of the scriptable module.
TEST_F(XmlsignDoctor, ModuleThatExportsOnlyItsFunctionListIsAccepted) {
    SetModule(MOCK_CRYPTOKI_LISTONLY);
    testing_support::CommandResult r = Doctor();
    EXPECT_TRUE(HasLine(r.out, "OK   Cryptoki module: ", "its functions found through C_GetFunctionList")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   slot 11: ", "token \"mock token\", serial MOCK-11")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   mechanism: ", "offers CKM_SHA1_RSA_PKCS")) << r.out;
    // The module exports only C_GetFunctionList, so no "lacks" finding may appear anywhere in the
    // report.
    EXPECT_EQ(r.out.find("lacks"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
}

// The modules come from p11-kit's configuration, the user's folder last: each with the command that
// points SigningComponent at it, and the proxy with the modules it reaches.
TEST_F(XmlsignDoctor, ModulesP11KitKnowsAreListedWithTheCommandThatUsesThem) {
    // Five module files in the user's p11-kit folder cover these cases: a plain one, one kept out
    // of the proxy, one switched off, one for trust anchors only, and one without a module line,
    // which must not be listed.
    testing_support::TempDir home;
    const std::filesystem::path folder = home.path() / ".config/pkcs11/modules";
    std::filesystem::create_directories(folder);
    testing_support::WriteFile(folder / "scriptable.module", std::string("# a token of the user's\nmodule: ") +
                                                                 MOCK_CRYPTOKI_LISTONLY + "\n");
    testing_support::WriteFile(folder / "private.module", std::string("module: ") + MOCK_CRYPTOKI +
                                                              "\ndisable-in: p11-kit-proxy, p11-kit\n");
    testing_support::WriteFile(folder / "off.module", "module: /nowhere/off.so\nenable: no\n");
    testing_support::WriteFile(folder / "anchors.module", std::string("module: ") + MOCK_CRYPTOKI + "\ntrust-policy: yes\n");
    testing_support::WriteFile(folder / "options-only.module", "enable-in: p11-kit-proxy\n");
    SetModule(MOCK_CRYPTOKI_LISTONLY);
    // HOME is shell-quoted, so a temporary path with spaces still reaches the doctor in one piece.
    testing_support::CommandResult r = Doctor("HOME=" + ShellQuote(home.str()));
    const std::string reg = "reg add \"HKLM\\SOFTWARE\\OVREL\\SIGN\" /v SigningComponent /t REG_SZ /d ";
    const std::string userFile = (folder / "scriptable.module").string();
    // The module SigningComponent already names is marked as such instead of being given a
    // command.
    EXPECT_TRUE(HasLine(r.out, "OK   p11-kit module: ", std::string("scriptable, ") + MOCK_CRYPTOKI_LISTONLY + " (" +
                                                          userFile + "); SigningComponent names it"))
        << r.out;
    // The module with disable-in for the proxy is reached only directly, so its line offers the
    // reg add that names it alone.
    EXPECT_TRUE(HasLine(r.out, "OK   p11-kit module: ", std::string("private, ") + MOCK_CRYPTOKI + " (" +
                                                          (folder / "private.module").string() +
                                                          "), not through the proxy; to sign with it alone: " + reg +
                                                          MOCK_CRYPTOKI + " /f"))
        << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   p11-kit module: ", "off, /nowhere/off.so")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   p11-kit module: ", "switched off")) << r.out;
    EXPECT_FALSE(HasLine(r.out, "OK   p11-kit module: ", "options-only")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   p11-kit module: ", "anchors, " + std::string(MOCK_CRYPTOKI) + " (" +
                                                          (folder / "anchors.module").string() +
                                                          "), trust anchors only, no keys to sign with"))
        << r.out;
    // The proxy line lists the modules the proxy reaches, and must leave out both the one kept out
    // of the proxy and the one switched off.
    const std::string proxy = testing_support::kP11KitProxy;
    EXPECT_TRUE(HasLine(r.out, "OK   p11-kit: ", proxy + " reaches ")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   p11-kit: ", "scriptable")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   p11-kit: ", "; to sign with any of their tokens: " + reg + proxy + " /f")) << r.out;
    EXPECT_FALSE(HasLine(r.out, "OK   p11-kit: ", "private")) << r.out;
    EXPECT_FALSE(HasLine(r.out, "OK   p11-kit: ", "off")) << r.out;

    // Once SigningComponent names the proxy, the p11-kit line says so instead of offering the
    // command.
    SetModule(proxy);
    r = Doctor("HOME=" + ShellQuote(home.str()));
    EXPECT_TRUE(HasLine(r.out, "OK   p11-kit: ", "; SigningComponent names it")) << r.out;
}

// SoftHSM2 registers itself with p11-kit, so the proxy reaches a token of the user's own.
TEST_F(XmlsignDoctor, SoftHsmTokenThroughP11KitsProxyIsReportedOk) {
    testing_support::SoftHsmToken token(true, 365);
    // The proxy is named as the module, so the module line must report lookup through
    // C_GetFunctionList and still find the SoftHSM2 token and its certificate.
    SetModule(testing_support::kP11KitProxy);
    testing_support::CommandResult r = Doctor();
    EXPECT_TRUE(HasLine(r.out, "OK   Cryptoki module: ", "its functions found through C_GetFunctionList")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   slot ", "token \"chequesign-test\", serial ")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "OK   certificate: ", "CN=chequesign-test, valid to ")) << r.out;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
