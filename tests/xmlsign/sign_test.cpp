// xmlsign sign through the component registered like any host finds it: a key file answered by
// a UI script signs and the output verifies; failures say the status code in words, exit 1, and
// leave OUT as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "signer/identities.h"
#include "tests/support/built_tree.h"
#include "tests/support/key_file.h"
#include "tests/support/run_command.h"
#include "tests/support/softhsm_token.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_script.h"

namespace {

using testing_support::kBin;
using testing_support::kLib;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::RunOrThrow;
using testing_support::ShellQuote;
using testing_support::WriteFile;

constexpr const char* kPassword = "cheque-pw";

class XmlsignSign : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::MakeKeyFile(dir_.str() + "/signer", "Key-File-Signer", kPassword);
        WriteFile(cheque_, "<cheque no=\"17\"><payee>Ann M\xC3\xBCller</payee><amount>12.50</amount></cheque>\n");
        WriteFile(out_, "old content\n");
    }
    // signer: the signer module to register, or "" for none.
    void Register(const std::string& signer = SIGNER_MODULE, bool withDom = true) {
        std::string modules = withDom ? " " + kLib + "xmldom.so" : "";
        for (const char* m : {"Signing.so", "Base64Lib.so", "KeyFileSigner.so", "CommonDialog.so"})
            modules += " " + kLib + m;
        if (!signer.empty()) modules += " " + signer;
        RunOrThrow(kBin + "regsvr" + modules);
    }
    // Runs in the test's folder: the signers make their temporary files in the current directory.
    testing_support::CommandResult Run(const std::string& args) {
        return RunCommand("cd " + ShellQuote(dir_.str()) + " && " + kBin + "xmlsign " + args + " 2>&1");
    }
    std::vector<std::string> KeyFileAnswers() const {
        return {"click cmdBrowse", "file " + keyFile_, std::string("type txtPassword ") + kPassword, "click cmdOK"};
    }

    testing_support::ScopedPrefix prefix_;
    testing_support::TempDir dir_;
    const std::string keyFile_ = dir_.str() + "/signer.p12";
    const std::string cheque_ = dir_.str() + "/cheque.xml";
    const std::string out_ = dir_.str() + "/signed.xml";
};

TEST_F(XmlsignSign, KeyFileSignsAndTheOutputVerifies) {
    Register();
    {
        testing_support::UiScript ui(KeyFileAnswers());
        testing_support::ScopedUmask open(0);  // the document is still not writable by others
        testing_support::CommandResult r = Run("sign --keystore FILE -o " + ShellQuote(out_) + " " + ShellQuote(cheque_));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(testing_support::FileMode(out_), 0644);
    }
    const std::string trusted = " --trusted " + ShellQuote(dir_.str() + "/signer.pem");
    testing_support::CommandResult v = Run("verify" + trusted + " " + ShellQuote(out_));
    EXPECT_EQ(v.status, 0) << v.out;
    EXPECT_NE(v.out.find("signer:   CN=Key-File-Signer\n"), std::string::npos) << v.out;

    // The same through a pipe, from standard input to standard output.
    testing_support::UiScript ui(KeyFileAnswers());
    v = Run("sign --keystore FILE - < " + ShellQuote(cheque_) + " | " + kBin + "xmlsign verify" + trusted + " -");
    EXPECT_EQ(v.status, 0) << v.out;
    EXPECT_TRUE(v.out.ends_with("\nvalid\n")) << v.out;
}

TEST_F(XmlsignSign, SmartCardSignsAndTheOutputVerifies) {
    testing_support::SoftHsmToken token(true, 365);
    Register();
    RunOrThrow(kBin + "reg add \"HKLM\\SOFTWARE\\OVREL\\SIGN\" /v SigningComponent /t REG_SZ /d " +
               testing_support::kSoftHsmModule + " /f");
    testing_support::UiScript ui({std::string("type 201 ") + testing_support::SoftHsmToken::kUserPin, "click OK"});
    testing_support::CommandResult r = Run("sign -o " + ShellQuote(out_) + " " + ShellQuote(cheque_));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find(testing_support::SoftHsmToken::kUserPin), std::string::npos) << r.out;
    const std::string tokenCertificate = dir_.str() + "/token-cert.pem";
    RunOrThrow("openssl x509 -inform DER -in " + ShellQuote(token.certificateDerPath()) + " -out " +
               ShellQuote(tokenCertificate));
    testing_support::CommandResult v = Run("verify --trusted " + ShellQuote(tokenCertificate) + " " + ShellQuote(out_));
    EXPECT_EQ(v.status, 0) << v.out;
    EXPECT_NE(v.out.find("signer:   CN=chequesign-test\n"), std::string::npos) << v.out;
}

TEST_F(XmlsignSign, FailuresExplainTheCodeAndLeaveOutUntouched) {
    testing_support::SoftHsmToken token(true, 365);
    // A copy of the signer module keeps its error log in a folder of this test.
    testing_support::TempDir copyDir;
    const std::string copy = (copyDir.path() / "signer.so").string();
    std::filesystem::copy_file(SIGNER_MODULE, copy);
    struct Case {
        const char* name;
        std::string signer;
        bool withDom;
        std::vector<std::string> answers;
        std::string args;
        std::string message;
    } cases[] = {
        {"a document that does not parse", SIGNER_MODULE, true, {}, "--keystore FILE",
         "900: the document is not well-formed XML"},
        {"the key-file dialog cancelled", SIGNER_MODULE, true, {"click cmdCancel"}, "--keystore FILE",
         "0: no status code was set: the key-file dialog was cancelled"},
        {"the PIN dialog cancelled", SIGNER_MODULE, true, {"click Cancel"}, "", "444: cancelled by the user, or no token"},
        {"the DOM not registered", copy, false, KeyFileAnswers(), "--keystore FILE --trace",
         "909: a step inside the signer failed; the error log says: \"" /* then the logged line */},
        {"the signer not registered", "", true, KeyFileAnswers(), "--keystore FILE",
         std::string("cannot create ") + signer_ids::kProgId},
    };
    for (const Case& c : cases) {
        testing_support::ScopedPrefix prefix;
        Register(c.signer, c.withDom);
        RunOrThrow(kBin + "reg add \"HKLM\\SOFTWARE\\OVREL\\SIGN\" /v SigningComponent /t REG_SZ /d " +
                   testing_support::kSoftHsmModule + " /f");
        const std::string input = std::string(c.name) == "a document that does not parse" ? dir_.str() + "/bad.xml" : cheque_;
        WriteFile(dir_.path() / "bad.xml", "<cheque><payee>Ann</cheque>");
        testing_support::UiScript ui(c.answers);
        testing_support::CommandResult r = Run("sign " + c.args + " -o " + ShellQuote(out_) + " " + ShellQuote(input));
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_EQ(ReadFile(out_), "old content\n") << c.name;
    }
    // The 909 line quotes the error log's last line, which names the failure.
    const std::string log = ReadFile(copyDir.path() / "SignerErrorLog.txt");
    EXPECT_NE(log.find(" 909 "), std::string::npos) << log;
    // --trace switched the trace on for that call.
    const std::string trace = ReadFile(copyDir.path() / "SignerTrace.txt");
    EXPECT_NE(trace.find("Calling Check Input Data."), std::string::npos) << trace;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".signed.xml")) << entry.path();
}

// A disk that fills up while the signed document is written (here a file-size limit): the call
// fails naming the file and the reason, OUT keeps its old content and no temporary file stays.
TEST_F(XmlsignSign, AnOutputThatCannotBeWrittenWholeLeavesOutUntouched) {
    Register();
    // A statement far larger than the limit (8 blocks: 4 or 8 KB), whose signing files stay below it.
    const std::string statement = dir_.str() + "/statement.xml";
    WriteFile(statement, "<statement>" + std::string(64 * 1024, 'x') + "</statement>\n");
    testing_support::UiScript ui(KeyFileAnswers());
    testing_support::CommandResult r =
        RunCommand("cd " + ShellQuote(dir_.str()) + " && ulimit -f 8 && " + kBin + "xmlsign sign --keystore FILE -o " +
                   ShellQuote(out_) + " " + ShellQuote(statement) + " 2>&1");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("cannot write " + out_ + ": File too large"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(out_), "old content\n");
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".signed.xml")) << entry.path();
}

// -o names what the output goes to, as a shell's "> OUT" does: a device is written into and stays a
// device (run as root, replacing /dev/null would succeed and break the system), and a symbolic
// link stays while the file it names gets the signed document.
TEST_F(XmlsignSign, AnOutputOntoADeviceOrALinkWritesWhatItNames) {
    Register();
    {
        testing_support::UiScript ui(KeyFileAnswers());
        testing_support::CommandResult r = Run("sign --keystore FILE -o /dev/null " + ShellQuote(cheque_));
        EXPECT_EQ(r.status, 0) << r.out;
        struct stat st {};
        ASSERT_EQ(lstat("/dev/null", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    const std::string link = dir_.str() + "/latest.xml";
    std::filesystem::create_symlink(out_, link);
    testing_support::UiScript ui(KeyFileAnswers());
    testing_support::CommandResult r = Run("sign --keystore FILE -o " + ShellQuote(link) + " " + ShellQuote(cheque_));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ReadFile(out_).find("<cheque no=\"17\""), std::string::npos);
}

TEST_F(XmlsignSign, BadUsageExitsTwo) {
    for (const char* args : {"sign --bogus", "sign a.xml b.xml", "sign -o", "frobnicate"}) {
        testing_support::CommandResult r = Run(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("usage: xmlsign"), std::string::npos) << args << "\n" << r.out;
    }
}

}  // namespace
