// xmlsign sign without a person and before anyone is asked: --key-file preselects the file in the
// unlock dialog, --password-fd/--password-file and --pin-fd answer the dialogs through the same
// dialog code, and what cannot work (an output folder, a key file, no UI at all) is reported
// before a dialog opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/built_tree.h"
#include "tests/support/key_file.h"
#include "tests/support/run_command.h"
#include "tests/support/softhsm_token.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_script.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandResult;
using testing_support::kBin;
using testing_support::kLib;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::RunOrThrow;
using testing_support::ShellQuote;
using testing_support::WriteFile;

// The spaces check that the whole line is taken as the password; the files written below end it
// with a newline.
constexpr const char* kPassword = "Pw with spaces";

class XmlsignAnswers : public ::testing::Test {
protected:
    // SetUp gives every test a fresh key file, cheque and owner-only password file, then registers
    // the modules.
    void SetUp() override {
        testing_support::MakeKeyFile(dir_.str() + "/signer", "Answered", kPassword);
        WriteFile(cheque_, "<cheque no=\"17\"><amount>12.50</amount></cheque>\n");
        WriteFile(passwordFile_, std::string(kPassword) + "\n");
        // The password file must be mode 600, because a file others can read is refused (see the
        // "chmod 600" case).
        fs::permissions(passwordFile_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        std::string modules;
        for (const char* m : {"xmldom.so", "Signing.so", "Base64Lib.so", "KeyFileSigner.so", "CommonDialog.so", "signer.so"})
            modules += " " + kLib + m;
        RunOrThrow(kBin + "regsvr" + modules);
    }
    // In the test's folder, standard error joined, without a controlling terminal unless asked.
    CommandResult Run(const std::string& args) {
        // setsid -w runs xmlsign in a new session with no controlling terminal and still waits for
        // its exit status; 2>&1 puts the messages in out.
        return RunCommand("cd " + ShellQuote(dir_.str()) + " && setsid -w " + kBin + "xmlsign " + args + " 2>&1");
    }
    // trusted: the signer's certificate (PEM), the anchor it is checked against.
    CommandResult Verify(const std::string& trusted = "") {
        // By default the anchor is signer.pem, written beside signer.p12 by MakeKeyFile.
        const std::string anchor = trusted.empty() ? dir_.str() + "/signer.pem" : trusted;
        return RunCommand(kBin + "xmlsign verify --trusted " + ShellQuote(anchor) + " " + ShellQuote(out_) + " 2>&1");
    }
    // Names of the files in the test's folder, sorted.
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path())) names.insert(e.path().filename().string());
        return names;
    }

    testing_support::ScopedPrefix prefix_;
    testing_support::TempDir dir_;
    // These paths use dir_, so they must stay declared after it, because members are initialized
    // in declaration order.
    const std::string keyFile_ = dir_.str() + "/signer.p12";
    const std::string cheque_ = dir_.str() + "/cheque.xml";
    const std::string out_ = dir_.str() + "/signed.xml";
    const std::string passwordFile_ = dir_.str() + "/password";
};

// A person answers the rest of the dialog; the key file is already chosen.
TEST_F(XmlsignAnswers, KeyFilePreselectsTheFileInTheUnlockDialog) {
    // Only the password and OK are scripted; the script has no browse step because --key-file has
    // already chosen the file.
    testing_support::UiScript ui({std::string("type txtPassword ") + kPassword, "click cmdOK"});
    const CommandResult r = Run("sign --key-file " + ShellQuote(keyFile_) + " -o " + ShellQuote(out_) + " " + ShellQuote(cheque_));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Verify().status, 0);
    const auto open = ui.Shown("open title=");
    ASSERT_EQ(open.size(), 1u);
    // The file-open step appears exactly once, and the preselected path answers it.
    EXPECT_NE(open[0].find("answer=file path=\"" + keyFile_ + "\""), std::string::npos) << open[0];
    const auto dialog = ui.Shown("dialog dlgUnlocking");
    ASSERT_EQ(dialog.size(), 1u);
    EXPECT_NE(dialog[0].find("txtFilePath=\"" + keyFile_ + "\""), std::string::npos) << dialog[0];
    // A "ran out" entry would mean a dialog asked for more than the script answered.
    EXPECT_TRUE(ui.Shown("ran out").empty());
}

// No person and no UI at all: the answers come from a descriptor or an owner-only file, go through
// the dialog (the transcript records it, masked), and are written nowhere.
TEST_F(XmlsignAnswers, APasswordFromADescriptorOrAFileSignsWithoutAPerson) {
    // With CHEQUESIGN_UI=none no person can answer, so the password must come from the option.
    testing_support::ScopedEnv noUi("CHEQUESIGN_UI", "none");
    testing_support::TempDir logDir;
    testing_support::ScopedEnv log("CHEQUESIGN_UI_LOG", logDir.str() + "/transcript.log");
    // The expected listing is taken before the loop, plus signed.xml, so any leftover file from
    // any of the three runs shows up.
    std::set<std::string> after = Listing();
    after.insert("signed.xml");
    for (const std::string& answer : {"--password-fd 3 3<" + ShellQuote(passwordFile_),
                                     "--password-fd=3 3<" + ShellQuote(passwordFile_),
                                     "--password-file " + ShellQuote(passwordFile_)}) {
        SCOPED_TRACE(answer);
        // Removing the output lets each spelling prove it wrote signed.xml on its own.
        fs::remove(out_);
        const CommandResult r =
            Run("sign --key-file " + ShellQuote(keyFile_) + " -o " + ShellQuote(out_) + " " + ShellQuote(cheque_) + " " + answer);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Verify().status, 0);
        EXPECT_EQ(Listing(), after);  // nothing else was written
    }
    const std::string transcript = ReadFile(logDir.path() / "transcript.log");
    EXPECT_NE(transcript.find("dialog dlgUnlocking"), std::string::npos) << transcript;
    // The password is masked with one asterisk per character: "Pw with spaces" has 14.
    EXPECT_NE(transcript.find("txtPassword=\"**************\""), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find(kPassword), std::string::npos) << transcript;
}

TEST_F(XmlsignAnswers, AWrongPasswordFromADescriptorSaysItWasNotAccepted) {
    testing_support::ScopedEnv noUi("CHEQUESIGN_UI", "none");
    WriteFile(dir_.path() / "wrong", "not it\n");
    const CommandResult r = Run("sign --key-file " + ShellQuote(keyFile_) + " --password-fd 3 -o " + ShellQuote(out_) +
                                " " + ShellQuote(cheque_) + " 3<" + ShellQuote(dir_.str() + "/wrong"));
    // A rejected password is a failed signing, exit 1; usage errors exit 2.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("(the password given was not accepted)"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(out_));
}

TEST_F(XmlsignAnswers, APinFromADescriptorSignsWithTheToken) {
    testing_support::SoftHsmToken token(true, 365);
    // SigningComponent names the Cryptoki module, here SoftHSM's, which sign uses when no key file
    // is given.
    RunOrThrow(kBin + "reg add \"HKLM\\SOFTWARE\\OVREL\\SIGN\" /v SigningComponent /t REG_SZ /d " +
               testing_support::kSoftHsmModule + " /f");
    testing_support::ScopedEnv noUi("CHEQUESIGN_UI", "none");
    WriteFile(dir_.path() / "pin", std::string(testing_support::SoftHsmToken::kUserPin) + "\n");
    // Without --key-file the token signs, and the PIN comes in on descriptor 4.
    const CommandResult r = Run(std::string("sign --pin-fd 4 -o ") + ShellQuote(out_) + " " + ShellQuote(cheque_) +
                                " 4<" + ShellQuote(dir_.str() + "/pin"));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string card = dir_.str() + "/card.pem";
    // The token's certificate is DER and --trusted takes PEM, so it is converted first.
    RunOrThrow("openssl x509 -inform DER -in " + ShellQuote(token.certificateDerPath()) + " -out " + ShellQuote(card));
    EXPECT_EQ(Verify(card).status, 0);
}

// What cannot work is said before any dialog opens, with what to do about it.
TEST_F(XmlsignAnswers, ProblemsAreReportedBeforeAnythingIsAsked) {
    // A password file that group and others can read, for the "chmod 600" case.
    WriteFile(dir_.path() / "open", std::string(kPassword) + "\n");
    fs::permissions(dir_.path() / "open", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    const std::string doc = " " + ShellQuote(cheque_);
    const struct {
        const char* name;
        std::string args;
        const char* ui;  // CHEQUESIGN_UI; nullptr: unset, with no display and no terminal
        std::string says;
    } cases[] = {
        {"no UI for the PIN", "sign" + doc, nullptr,
         "cannot ask for the PIN: there is no terminal and no display. Run it in a terminal, or set CHEQUESIGN_UI"},
        {"no UI for the password", "sign --keystore FILE" + doc, "none",
         "cannot ask for the key file's password: CHEQUESIGN_UI=none. Run it in a terminal, or set CHEQUESIGN_UI"},
        {"a missing output folder", "sign -o " + ShellQuote(dir_.str() + "/gone/out.xml") + doc, "script:/dev/null",
         "cannot write " + dir_.str() + "/gone/out.xml: the folder " + dir_.str() + "/gone does not exist"},
        {"an output that is a folder", "sign -o " + ShellQuote(dir_.str()) + doc, "script:/dev/null",
         "cannot write " + dir_.str() + ": it is a folder"},
        {"a missing key file", "sign --key-file " + ShellQuote(dir_.str() + "/none.p12") + doc, "script:/dev/null",
         "cannot read the key file " + dir_.str() + "/none.p12: No such file or directory"},
        {"a password file others can read", "sign --key-file " + ShellQuote(keyFile_) + " --password-file " +
         ShellQuote(dir_.str() + "/open") + doc, "script:/dev/null", "chmod 600"},
        {"a descriptor that is not open", "sign --key-file " + ShellQuote(keyFile_) + " --password-fd 250" + doc,
         "script:/dev/null", "--password-fd: descriptor 250 is not open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // DISPLAY is unset and Run gives no terminal, so with CHEQUESIGN_UI unset no UI is left
        // for the first case.
        testing_support::ScopedEnv display("DISPLAY", std::nullopt);
        testing_support::ScopedEnv ui("CHEQUESIGN_UI", c.ui ? std::optional<std::string>(c.ui) : std::nullopt);
        testing_support::TempDir logDir;
        // Each case gets a fresh log path; the file never being created shows that no dialog
        // opened.
        testing_support::ScopedEnv log("CHEQUESIGN_UI_LOG", logDir.str() + "/transcript.log");
        const CommandResult r = Run(c.args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // These failures must not come out as 444, which would read as a cancel or a missing
        // token.
        EXPECT_EQ(r.out.find("444:"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(logDir.path() / "transcript.log")) << ReadFile(logDir.path() / "transcript.log");
    }
}

TEST_F(XmlsignAnswers, OptionsThatCannotGoTogether) {
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"sign --password-fd 3 x.xml", "--password-fd needs --key-file"},
        {"sign --key-file k.p12 --pin-fd 3 x.xml", "--pin-fd answers the smart card's PIN, but a key file signs"},
        {"sign --keystore SMARTCARD --key-file k.p12 x.xml", "--key-file names a key file, but --keystore SMARTCARD"},
        {"sign --pin-fd three x.xml", "--pin-fd needs a descriptor number"},
        {"sign --pin-fd 0", "--pin-fd 0 reads standard input, which holds the document"},
        {"sign --pin-fd 3 --pin-file p x.xml", "give --pin-fd or --pin-file, not both"},
        {"sign --pin=1234 x.xml", "unknown option --pin"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Run(c.args);
        // Conflicting or malformed options are usage errors and exit 2, before anything is signed.
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

// Both leave the status code 0; the message tells them apart.
TEST_F(XmlsignAnswers, ACancelledDialogAndAnUnwritableTraceLogAreToldApart) {
    // A copy of the signer whose trace log cannot be opened.
    testing_support::TempDir copyDir;
    // The copy lives in its own folder, so the SignerTrace.txt beside it can be made a folder
    // without touching the installed signer.
    const std::string copy = (copyDir.path() / "signer.so").string();
    fs::copy_file(kLib + "signer.so", copy);
    {
        testing_support::UiScript ui({"click cmdCancel"});
        // The installed signer is still registered here, so a plain cancel gives the
        // dialog-cancelled text.
        const CommandResult r = Run("sign --keystore FILE " + ShellQuote(cheque_));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("0: no status code was set: the key-file dialog was cancelled"), std::string::npos) << r.out;
    }
    // Registering the copy makes it the signer that the next sign creates.
    RunOrThrow(kBin + "regsvr " + copy);
    fs::create_directory(copyDir.path() / "SignerTrace.txt");  // no one appends to a folder, not even root
    testing_support::UiScript ui({"click cmdCancel"});
    // --trace makes the signer open SignerTrace.txt beside itself; that fails, and the call ends
    // with status code 0.
    const CommandResult r = Run("sign --trace --keystore FILE " + ShellQuote(cheque_));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("0: no status code was set: the trace log SignerTrace.txt beside the signer could not be written"),
              std::string::npos)
        << r.out;
    // The unlock dialog never appears, so the failure comes before any dialog, not from a cancel.
    EXPECT_TRUE(ui.Shown("dlgUnlocking").empty());
}

}  // namespace
