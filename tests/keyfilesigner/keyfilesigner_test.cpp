/*
 * Tests the key-file signer component through COM. Each test registers the module under a fresh
 * registry prefix, creates the object by CLSID and calls its sign method through IDispatch::Invoke
 * in an empty working folder. Sign packs the arguments the way the signer's caller does and
 * returns the HRESULT, the short result, the base name left in the caller's variable and any
 * exception description. ExpectVerifies then checks the written .sig and .cer with the openssl
 * command line and their mode. The cases cover each kind of key file, files without an RSA key,
 * files that ask too much, base names, links, unsafe folders, failed writes, a full disk, wiping
 * of the password and registration by ProgId.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "platform/com_services/com_ptr.h"
#include "platform/com_services/creation.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "tests/keyfilesigner/hostile_key_files.h"
#include "tests/keyfilesigner/key_files.h"
#include "tests/secret/freed_memory_watch.h"
#include "tests/support/com_registration.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using com::BStr;
using com::ComPtr;
using keyfile_test::KeyFile;
using testing_support::ShellQuote;

// The module under test, registered in SetUp and again in the registration test.
const std::string kModule = std::string(CS_BUILD_DIR) + "/lib/KeyFileSigner.so";
// Signed as its code page 1252 bytes: "ë" is EB and "€" is 80.
const char16_t kText[] = u"<SignedInfo>Zo\u00EB \u20AC</SignedInfo>";
// These are the bytes openssl verifies against, so they must stay in step with kText whenever
// either changes.
const std::string kTextAnsi = "<SignedInfo>Zo\xEB \x80</SignedInfo>";

// result stays -1 when Invoke fails, so a test comparing it with a kSign code fails as well.
struct Call {
    HRESULT hr = S_OK;
    short result = -1;
    std::string baseName;     // what the caller's variable holds afterwards
    std::string description;  // of a failed call
};

// A fresh registry with the class registered, one object made by CLSID through its dispatch
// interface, and an empty current directory.
class KeyFileSigner : public ::testing::Test {
protected:
    // Members are built in order: the registry prefix, then the temporary folder, then the change
    // of directory into it. Destruction runs backwards, so the old directory is restored before
    // the folder is removed.
    testing_support::ScopedPrefix prefix;
    testing_support::TempDir work;
    testing_support::ScopedCwd cwd{work.path()};

    void SetUp() override {
        // KeyFileFolder makes the key files once per program; calling it here keeps that work
        // outside any watch a test sets up.
        keyfile_test::KeyFileFolder();  // made before anything is watched
        testing_support::RegisterModule(kModule);
        // Requiring S_OK rather than S_FALSE checks that COM was not already initialized on the
        // thread, so TearDown's CoUninitialize balances this call.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        ASSERT_EQ(CoCreateInstance(MakeGuid(keyfilesigner::kClsid), nullptr, CLSCTX_INPROC_SERVER,
                                   MakeGuid(keyfilesigner::kIid), object.put_void()),
                  S_OK);
    }
    void TearDown() override {
        // The object is released while COM is still initialized.
        object.Reset();
        CoUninitialize();
    }

    // DISPID 1 the way the signer calls it: text and base name by reference, path and password
    // by value, last argument first.
    Call Sign(const std::string& keyFile, std::u16string_view password, const std::string& base = "temppkcs12") {
        // text and baseName live in locals because they go by reference: the callee may replace
        // either, and the test reads and frees whatever the variables hold afterwards.
        BSTR text = SysAllocString(kText);
        BSTR baseName = BStr::FromUtf8(base).release();
        VARIANT args[4];
        args[3].vt = VT_BYREF | VT_BSTR;
        args[3].pbstrVal = &text;
        args[2].vt = VT_BSTR;
        args[2].bstrVal = BStr::FromUtf8(keyFile).release();
        args[1].vt = VT_BSTR;
        // The explicit length keeps any embedded NUL, so a password with a NUL in it reaches the
        // component whole.
        args[1].bstrVal = SysAllocStringLen(password.data(), static_cast<UINT>(password.size()));
        args[0].vt = VT_BYREF | VT_BSTR;
        args[0].pbstrVal = &baseName;
        // Four positional arguments and no named ones. DISPPARAMS lists them last first, so
        // args[0] is the base name and args[3] the text.
        DISPPARAMS params{args, nullptr, 4, 0};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO info{};
        Call call;
        call.hr = object->Invoke(keyfilesigner::kDispSign, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &info,
                                 nullptr);
        // Only on S_OK is there a result to read. On failure the description is copied and all
        // three EXCEPINFO strings are freed.
        if (call.hr == S_OK) {
            EXPECT_EQ(result.vt, VT_I2);
            call.result = result.iVal;
        } else {
            call.description = text::ToUtf8(text::View(info.bstrDescription));
            SysFreeString(info.bstrDescription);
            SysFreeString(info.bstrSource);
            SysFreeString(info.bstrHelpFile);
        }
        EXPECT_EQ(text::View(text), kText);  // the text is read, not changed
        call.baseName = text::ToUtf8(text::View(baseName));
        SysFreeString(text);
        SysFreeString(baseName);
        // Only the by-value arguments are cleared, because the by-reference ones point at locals
        // already freed above.
        VariantClear(&args[2]);
        VariantClear(&args[1]);
        return call;
    }

    // openssl checks the signature over the text's ANSI bytes with the certificate's key.
    void ExpectVerifies(const std::string& base) {
        // Writes the signed bytes out so that openssl dgst checks the signature over the ANSI
        // form.
        testing_support::WriteFile(work.path() / "signed.bin", kTextAnsi);
        // The .cer is DER, and its public key is extracted to pub.pem in the working folder.
        testing_support::RunOrThrow("openssl x509 -inform DER -in " + ShellQuote(base + ".cer") +
                                    " -pubkey -noout > pub.pem");
        std::string out = testing_support::RunOrThrow("openssl dgst -sha1 -verify pub.pem -signature " +
                                                      ShellQuote(base + ".sig") + " signed.bin");
        EXPECT_NE(out.find("Verified OK"), std::string::npos) << out;
        for (const char* extension : {".sig", ".cer"}) {
            struct stat st{};
            // lstat rather than stat, so a symbolic link left in place fails S_ISREG instead of
            // being followed.
            ASSERT_EQ(lstat((base + extension).c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            // Example: a file with mode 0644 fails here, while only owner read and write, 0600,
            // passes.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << extension;
        }
    }

    // symlink_status makes a dangling link still count as an output file.
    bool NoOutputFiles() const {
        return !fs::exists(fs::symlink_status(work.path() / "temppkcs12.sig")) &&
               !fs::exists(fs::symlink_status(work.path() / "temppkcs12.cer"));
    }

    ComPtr<IDispatch> object;
};

TEST_F(KeyFileSigner, AnswersForEachKindOfKeyFile) {
    const std::u16string password = text::FromUtf8(keyfile_test::kPassword);
    const struct {
        const char* name;
        std::string file;
        std::u16string password;
        short result;
    } cases[] = {
        {"current: AES-256, PBKDF2, SHA-256 MAC", "current.p12", password, keyfilesigner::kSignOk},
        {"3DES with a SHA-1 MAC", "des3.p12", password, keyfilesigner::kSignOk},
        {"legacy export: RC2-40 and 3DES", "legacy.p12", password, keyfilesigner::kSignOk},
        {"RC2-40 for the key too", "rc2.p12", password, keyfilesigner::kSignOk},
        {"a non-ASCII password", "nonascii.p12", keyfile_test::kNonAsciiPassword, keyfilesigner::kSignOk},
        {"a non-ASCII password as old OpenSSL wrote it", "oldutf8.p12", u"Zo\u00EB", keyfilesigner::kSignOk},
        {"an empty password", "empty.p12", u"", keyfilesigner::kSignOk},
        {"no MAC", "nomac.p12", password, keyfilesigner::kSignOk},
        {"key and certificate not encrypted", "plain.p12", password, keyfilesigner::kSignOk},
        {"wrong password, no MAC", "nomac.p12", u"wrong", keyfilesigner::kSignBadPassword},
        {"wrong password, nothing encrypted", "plain.p12", u"wrong", keyfilesigner::kSignBadPassword},
        {"wrong password, current", "current.p12", u"s3cr3t-PW", keyfilesigner::kSignBadPassword},
        {"wrong password, legacy", "legacy.p12", u"wrong", keyfilesigner::kSignBadPassword},
        {"empty password for a protected file", "current.p12", u"", keyfilesigner::kSignBadPassword},
        {"the password's start before a NUL", "current.p12", password + u'\0' + u"x",
         keyfilesigner::kSignBadPassword},
        {"not PKCS#12", "notpkcs12.p12", password, keyfilesigner::kSignBadKeyFile},
        {"missing", "missing.p12", password, keyfilesigner::kSignBadKeyFile},
        {"a directory", "", password, keyfilesigner::kSignBadKeyFile},
        {"a certificate and no key", "certonly.p12", password, keyfilesigner::kSignBadKeyFile},
        {"keytool: an EC entry, then RSA with its certificate", "ec-then-rsa.p12", password, keyfilesigner::kSignOk},
        {"an RSA key without certificate, then one with", "lone-then-rsa.p12", password, keyfilesigner::kSignOk},
        {"an RSA key without certificate", "lone-rsa.p12", password, keyfilesigner::kSignBadKeyFile},
        {"wrong password, keytool style", "ec-then-rsa.p12", u"wrong", keyfilesigner::kSignBadPassword},
        {"wrong password, only an EC key", "ec.p12", u"wrong", keyfilesigner::kSignBadPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // KeyFile("") yields the folder path with a trailing slash, which is how the directory
        // case is made. Outputs are removed after each success, so NoOutputFiles checks that every
        // failing case wrote nothing.
        Call call = Sign(KeyFile(c.file), c.password);
        EXPECT_EQ(call.result, c.result);
        EXPECT_EQ(call.baseName, "temppkcs12");
        if (c.result == keyfilesigner::kSignOk) {
            ExpectVerifies("temppkcs12");
            fs::remove("temppkcs12.sig");
            fs::remove("temppkcs12.cer");
        }
        EXPECT_TRUE(NoOutputFiles());
    }
}

// Signing needs RSA, and no retry with another password helps: the call fails saying what the
// file holds instead.
TEST_F(KeyFileSigner, AFileWithoutAnRsaKeyFailsSayingWhatItHolds) {
    const struct {
        const char* file;
        const char* holds;
    } cases[] = {
        {"ec.p12", "an EC P-256 key"},
        {"dsa.p12", "a DSA 1024-bit key"},
        {"ed25519.p12", "an Ed25519 key"},
        {"rsapss.p12", "an RSA-PSS key"},
        {"ec-and-dsa.p12", "an EC P-256 key and a DSA 1024-bit key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Call call = Sign(KeyFile(c.file), text::FromUtf8(keyfile_test::kPassword));
        // DISP_E_EXCEPTION is the case where the text comes back in EXCEPINFO, which Sign copied
        // into description.
        EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
        EXPECT_NE(call.description.find(std::string("the key file holds no RSA key (it holds ") + c.holds),
                  std::string::npos)
            << call.description;
        EXPECT_TRUE(NoOutputFiles());
    }
}

// Each count a file sets makes work for whoever opens it. Past the limits the file is refused as
// a bad key file before any key is derived; without them, the iteration counts here would hold a
// core for minutes and the mismatched MAC would read as a wrong password.
TEST_F(KeyFileSigner, KeyFilesAskingTooMuchAreRefusedBeforeAnyKeyIsDerived) {
    constexpr long long kHuge = 2147483647;  // 2^31 - 1
    // 10,000,001 is one above the per-derivation limit. 101 certificates is refused whether the
    // bags are encrypted or open, and 999 extra key bags bring the total to 1,001.
    const struct {
        const char* name;
        keyfile_test::KeyFileShape shape;
        short result;
    } cases[] = {
        {"the shape itself is a sound file", {}, keyfilesigner::kSignOk},
        {"MAC iterations 2^31-1", {.macIterations = kHuge}, keyfilesigner::kSignBadKeyFile},
        {"MAC iterations one above the limit", {.macIterations = 10'000'001}, keyfilesigner::kSignBadKeyFile},
        {"key iterations 2^31-1", {.keyIterations = kHuge}, keyfilesigner::kSignBadKeyFile},
        {"certificate safe iterations 2^31-1", {.certSafeIterations = kHuge}, keyfilesigner::kSignBadKeyFile},
        {"100 certificates", {.certificates = 100}, keyfilesigner::kSignOk},
        {"101 certificates, encrypted", {.certificates = 101}, keyfilesigner::kSignBadKeyFile},
        {"101 certificates, open", {.certificates = 101, .encryptCertificates = false},
         keyfilesigner::kSignBadKeyFile},
        {"1,000 bags", {.extraKeyBags = 998}, keyfilesigner::kSignOk},
        {"1,001 bags", {.extraKeyBags = 999}, keyfilesigner::kSignBadKeyFile},
    };
    const std::u16string password = text::FromUtf8(keyfile_test::kPassword);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the same file, and all outputs are removed afterwards, so no case
        // sees another's files.
        const std::string file = (work.path() / "shaped.p12").string();
        keyfile_test::WriteKeyFile(file, c.shape);
        EXPECT_EQ(Sign(file, password).result, c.result);
        if (c.result == keyfilesigner::kSignOk) ExpectVerifies("temppkcs12");
        fs::remove("temppkcs12.sig");
        fs::remove("temppkcs12.cer");
        fs::remove(file);
    }
}

// rc2.p12 needs RC2-40. After signing, neither the legacy provider nor that cipher may be
// reachable through the default library context, passed as nullptr.
TEST_F(KeyFileSigner, LegacyCiphersStayOutOfTheHostsDefaultContext) {
    ASSERT_EQ(Sign(KeyFile("rc2.p12"), text::FromUtf8(keyfile_test::kPassword)).result, keyfilesigner::kSignOk);
    EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "legacy"), 0);
    EVP_CIPHER* rc2 = EVP_CIPHER_fetch(nullptr, "RC2-40-CBC", nullptr);
    EXPECT_EQ(rc2, nullptr);
    // EVP_CIPHER_free accepts null, so it is called either way.
    EVP_CIPHER_free(rc2);
}

TEST_F(KeyFileSigner, FilesNamedFromTheBaseName) {
    const std::u16string password = text::FromUtf8(keyfile_test::kPassword);
    Call call = Sign(KeyFile("current.p12"), password, "other name");
    ASSERT_EQ(call.result, keyfilesigner::kSignOk);
    EXPECT_EQ(call.baseName, "other name");
    ExpectVerifies("other name");

    // Covers an empty name, a name with a folder, one leaving the folder, and one built with
    // length 6 so that the NUL and the x after it are kept.
    for (const std::string& base : {std::string(), std::string("sub/temppkcs12"), std::string("../temppkcs12"),
                                   std::string("temp\0x", 6)}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(Sign(KeyFile("current.p12"), password, base).result, keyfilesigner::kSignBadBaseName);
    }
    EXPECT_TRUE(NoOutputFiles());
}

TEST_F(KeyFileSigner, SymbolicLinksAreReplacedNeverWrittenThrough) {
    const fs::path victim = work.path() / "victim.txt";
    testing_support::WriteFile(victim, "not yours");
    // One link points at an existing file and the other at a name that does not exist. Writing
    // through either would change victim.txt or create created-through-link.
    fs::create_symlink(victim, work.path() / "temppkcs12.sig");
    fs::create_symlink(work.path() / "created-through-link", work.path() / "temppkcs12.cer");  // dangling

    ASSERT_EQ(Sign(KeyFile("current.p12"), text::FromUtf8(keyfile_test::kPassword)).result,
              keyfilesigner::kSignOk);
    EXPECT_EQ(testing_support::ReadFile(victim), "not yours");
    EXPECT_FALSE(fs::exists(work.path() / "created-through-link"));
    ExpectVerifies("temppkcs12");  // both are now regular files of the owner only
}

// The signer reads both files back by name: in a folder where another user could swap them for a
// link to a private file of the signing user, the call fails before anything is written.
TEST_F(KeyFileSigner, AFolderOthersCanChangeIsRefusedNamingIt) {
    // Each folder state is applied in turn. One with an empty reason must sign normally, and the
    // others must fail naming both the reason and the working folder.
    for (const auto& c : testing_support::kFolderStates) {
        testing_support::ScopedFolderState state(work.path(), c);
        if (!state.applies()) continue;  // only root can hand a folder to another user
        ASSERT_TRUE(state.made()) << c.name;
        const Call call = Sign(KeyFile("current.p12"), text::FromUtf8(keyfile_test::kPassword));
        if (*c.reason == '\0') {
            EXPECT_EQ(call.hr, S_OK) << c.name;
            EXPECT_EQ(call.result, keyfilesigner::kSignOk) << c.name;
            fs::remove(work.path() / "temppkcs12.sig");
            fs::remove(work.path() / "temppkcs12.cer");
        } else {
            EXPECT_EQ(call.hr, DISP_E_EXCEPTION) << c.name;
            EXPECT_NE(call.description.find(c.reason), std::string::npos) << c.name << ": " << call.description;
            EXPECT_NE(call.description.find(work.str()), std::string::npos) << c.name << ": " << call.description;
        }
        EXPECT_TRUE(NoOutputFiles()) << c.name;
    }
}

TEST_F(KeyFileSigner, AFileThatCannotBeWrittenLeavesNeitherAndSaysWhy) {
    // A directory in place of temppkcs12.cer makes that write fail. The test then checks that the
    // .sig was not left behind and that the folder holds only that directory.
    fs::create_directory(work.path() / "temppkcs12.cer");
    const Call call = Sign(KeyFile("current.p12"), text::FromUtf8(keyfile_test::kPassword));
    EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
    EXPECT_NE(call.description.find("the signature files cannot be written: temppkcs12.cer in the folder \"" +
                                    work.str() + "\": Is a directory"),
              std::string::npos)
        << call.description;
    EXPECT_FALSE(fs::exists(work.path() / "temppkcs12.sig"));
    EXPECT_TRUE(fs::is_directory(work.path() / "temppkcs12.cer"));
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1);  // no stray temp
}

TEST_F(KeyFileSigner, ADiskThatFillsUpMidWriteLeavesNeither) {
    // The file size limit is set in a child process so it cannot touch the test runner. The child
    // answers through its exit code: 0 only when the call failed as an exception, said File too
    // large and left the folder empty.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // 100 bytes is less than a signature made with the 2,048-bit RSA key, which is 256 bytes,
        // so the .sig write runs out partway.
        const rlimit limit{100, 100};  // part of the signature
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        const Call call = Sign(KeyFile("current.p12"), text::FromUtf8(keyfile_test::kPassword));
        const bool empty = fs::is_empty(work.path());
        const bool said = call.description.find("File too large") != std::string::npos;
        // _exit runs no destructors, so the child leaves the fixture's registry prefix, folder and
        // COM state to the parent.
        _exit(call.hr == DISP_E_EXCEPTION && said && empty ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_EQ(testing_support::ExitCode(status), 0);
    EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST_F(KeyFileSigner, ThePasswordIsWipedFromEveryBufferItMade) {
    // The password's UTF-8 bytes, kept off the heap so that only the component's copies count.
    const char utf8[] = {'Z', 'o', '\xC3', '\xAB', ' ', '\xE2', '\x82', '\xAC'};
    // The first file opens with this password and the second does not, so wiping is checked on
    // both the success and the bad-password path.
    for (const char* file : {"nonascii.p12", "current.p12"}) {
        SCOPED_TRACE(file);
        // The watch is given the password's UTF-8 bytes, and the test expects Hits to find none of
        // them once the call returns.
        secret_test::FreedMemoryWatch watch(std::string_view(utf8, sizeof utf8));
        Sign(KeyFile(file), keyfile_test::kNonAsciiPassword);
        EXPECT_EQ(watch.Hits(), 0);
    }
}

// Uses no fixture and registers the module itself. It checks that the ProgId resolves to the
// class's CLSID and that the sign method's name maps to kDispSign.
TEST(KeyFileSignerModule, RegistersUnderItsClsidAndProgId) {
    testing_support::ScopedPrefix prefix;
    testing_support::RegisterModule(kModule);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(text::FromUtf8(keyfilesigner::kProgId).c_str(), &clsid), S_OK);
    EXPECT_EQ(clsid, MakeGuid(keyfilesigner::kClsid));
    ComPtr<IDispatch> object;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.put_void()), S_OK);
    std::u16string name = text::FromUtf8(keyfilesigner::kSignName);
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, keyfilesigner::kDispSign);
    object.Reset();
    CoUninitialize();
}

}  // namespace
