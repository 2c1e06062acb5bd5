// clsSoftware against a test double registered under the key-file signer's class identifier:
// answers the real signer does not give, failed calls, a changed base name, retries on one object,
// and the outside classes missing from the registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "components/base64lib/base64_interface.h"
#include "components/commondialog/commondialog_interface.h"
#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "platform/com/hresult_text.h"
#include "platform/loader/loader.h"
#include "platform/registry/registry.h"
#include "platform/runtime/error.h"
#include "platform/text/utf8.h"
#include "platform/ui/service.h"
#include "signer/globals.h"
#include "signer/keyfile_texts.h"
#include "tests/fakes/fake_keyfilesigner_api.h"
#include "tests/signer/software_fixture.h"
#include "tests/support/com_registration.h"
#include "tests/support/lines.h"
#include "tests/support/test_module.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The failure code the CallFails row makes the double report, together with its description.
constexpr HRESULT kAutomationError = static_cast<HRESULT>(0x80004005u);
// The path the script picks in the Open-file dialog, which the double receives and logs on each
// call.
const std::string kPath = "/keys/signer.p12";

// The double, loaded as class creation loads it, scripted through its exports.
class FakeSigner {
public:
    // Loads the double's module and resolves each of its exports before anything can call them.
    FakeSigner() : module_(Path()) {
        reset = module_.Function<fake_keyfilesigner_reset_fn>("fake_keyfilesigner_reset");
        answer = module_.Function<fake_keyfilesigner_answer_fn>("fake_keyfilesigner_answer");
        fail = module_.Function<fake_keyfilesigner_fail_fn>("fake_keyfilesigner_fail");
        rename = module_.Function<fake_keyfilesigner_rename_fn>("fake_keyfilesigner_rename");
        forge = module_.Function<fake_keyfilesigner_forge_fn>("fake_keyfilesigner_forge");
        live = module_.Function<fake_keyfilesigner_count_fn>("fake_keyfilesigner_live");
        created = module_.Function<fake_keyfilesigner_count_fn>("fake_keyfilesigner_created");
        log_ = module_.Function<fake_keyfilesigner_log_fn>("fake_keyfilesigner_log");
        // Resetting after all exports are resolved means each test starts from the double's
        // default answers, counters and log.
        reset();
    }
    // Resetting again on destruction keeps one test's scripting and counts out of the next test,
    // since class creation loads the same module.
    ~FakeSigner() { reset(); }
    static std::string Path() { return std::string(CS_BUILD_DIR) + "/tests/fakes/fake_keyfilesigner.so"; }
    // Writes class entries under the key-file signer's ProgID and CLSID that point at the double,
    // so clsSoftware creates the double instead.
    void Register() { testing_support::RegisterClassEntries(keyfilesigner::kProgId, keyfilesigner::kClsid, Path()); }
    // The double's call log, one line per signing call it received.
    Lines Log() const { return testing_support::SplitLines(log_()); }

    fake_keyfilesigner_reset_fn reset;
    fake_keyfilesigner_answer_fn answer;
    fake_keyfilesigner_fail_fn fail;
    fake_keyfilesigner_rename_fn rename;
    fake_keyfilesigner_forge_fn forge;
    fake_keyfilesigner_count_fn live;
    fake_keyfilesigner_count_fn created;

private:
    testing_support::TestModule module_;
    fake_keyfilesigner_log_fn log_;
};

// Removes a class's registration, so that creating it fails as for a class never registered.
void Unregister(const std::string& clsid) {
    // A failed ASSERT here returns only from this helper; the calling test records the failure and
    // keeps running.
    ASSERT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid).c_str()), ERROR_SUCCESS);
}

class SoftwareDoubleTest : public SoftwareTest {
protected:
    void SetUp() override {
        SoftwareTest::SetUp();
        // Runs after SoftwareTest::SetUp has registered the real KeyFileSigner module, so the
        // double's entries override it.
        signer.Register();
    }
    FakeSigner signer;
};

TEST_F(SoftwareDoubleTest, ThreeWrongPasswordsThenTheRightOneUseOneSignerObject) {
    // One answer per signer call in order: three 102s, each followed by an Invalid Pin box and a
    // return to the dialog, then 0, which ends the call.
    signer.answer("102,102,102,0");
    // Each password is one character: after a repaint OK comes back with the first one typed.
    Script({"click cmdBrowse", "file " + kPath, "type txtPassword a", "click cmdOK", "answer ok",
            "type txtPassword b", "click cmdOK", "answer ok", "type txtPassword c", "click cmdOK", "answer ok",
            "type txtPassword d", "click cmdOK"});
    ASSERT_TRUE(Sign(u"<SignedInfo/>"));
    // Only the password changes from a to d across the four attempts; the path and the temppkcs12
    // base name stay the same.
    EXPECT_EQ(signer.Log(), (Lines{"1:" + kPath + "|a|temppkcs12", "1:" + kPath + "|b|temppkcs12",
                                   "1:" + kPath + "|c|temppkcs12", "1:" + kPath + "|d|temppkcs12"}));
    // The four attempts share one signer object, and it has been released by the end of the call.
    EXPECT_EQ(signer.created(), 1);
    EXPECT_EQ(signer.live(), 0);
    const std::string invalidPin = ErrorBox("Invalid Pin,Please try Again");
    EXPECT_EQ(Boxes(), (Lines{invalidPin, invalidPin, invalidPin}));
    // One showing of the dialog before the first attempt, plus one after each of the three Invalid
    // Pin boxes.
    EXPECT_EQ(Showings().size(), 4u);
    EXPECT_FALSE(ui::ScriptRanOut());
    ExpectVerifies("<SignedInfo/>");
    EXPECT_TRUE(WorkEmpty());
}

TEST_F(SoftwareDoubleTest, TheBaseNameIsReadBackFromTheVariable) {
    // The double uses another base name; the signature still verifies and no files are left
    // behind.
    signer.rename("other");
    Script({"click cmdBrowse", "file " + kPath, "type txtPassword pw", "click cmdOK"});
    ASSERT_TRUE(Sign(u"<SignedInfo/>"));
    ExpectVerifies("<SignedInfo/>");
    EXPECT_TRUE(WorkEmpty());
}

TEST_F(SoftwareDoubleTest, EachCallHasItsOwnSignerObject) {
    Script({"click cmdBrowse", "file " + kPath, "type txtPassword pw", "click cmdOK", "type txtPassword pw",
            "click cmdOK"});
    ASSERT_TRUE(Sign(u"<SignedInfo/>"));
    ASSERT_TRUE(Sign(u"<SignedInfo/>"));
    // Each Sign call creates its own object, and both have been released.
    EXPECT_EQ(signer.created(), 2);
    EXPECT_EQ(signer.live(), 0);
}

TEST_F(SoftwareDoubleTest, CancelTouchesNeitherTheSignerNorTheStatusCode) {
    // A preset value that any write to the status code would change.
    signer::glngErrorNumber = 418;
    Script({"click cmdBrowse", "file " + kPath, "type txtPassword pw", "click cmdCancel"});
    EXPECT_FALSE(Sign(u"<SignedInfo/>"));
    EXPECT_EQ(signer::glngErrorNumber, 418);
    EXPECT_EQ(signer.created(), 0);
    // Cancel empties both boxes of the unlock dialog.
    EXPECT_EQ(PathBox(), "");
    EXPECT_EQ(PasswordBox(), "");
    EXPECT_FALSE(fs::exists(ErrorLogPath()));
    EXPECT_TRUE(WorkEmpty());
}

// A dialog closed without an answer (here a script that runs out) is a Cancel: nothing is signed.
TEST_F(SoftwareDoubleTest, ADialogClosedWithoutAnAnswerIsACancel) {
    Script({"click cmdBrowse", "file " + kPath, "type txtPassword pw"});
    EXPECT_FALSE(Sign(u"<SignedInfo/>"));
    EXPECT_TRUE(ui::ScriptRanOut());
    EXPECT_EQ(signer::glngErrorNumber, 0);
    EXPECT_EQ(signer.created(), 0);
    EXPECT_EQ(PasswordBox(), "");
    EXPECT_FALSE(fs::exists(ErrorLogPath()));
}

struct FailureRow {
    const char* name;
    void (*arrange)(FakeSigner&, const fs::path& work);
    // When the expected text ends in "(", the rest of the log line varies, so only its head is
    // checked.
    std::string description;  // of the one error-log line; a prefix when it ends in "("
    bool passwordKept;        // a failure after a 0 answer comes after the password box was cleared
    bool filesLeft;           // the signer's files stay when a failure comes after they were written
    friend void PrintTo(const FailureRow& r, std::ostream* os) { *os << r.name; }
};

class SoftwareFailure : public SoftwareDoubleTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(SoftwareFailure, Gives909WithALogLineAndKeepsTheBoxes) {
    const FailureRow& row = GetParam();
    // Runs after the double is registered and before the script and the call, so it can rescript
    // the double or change the registry and work directory.
    row.arrange(signer, work_.path());
    Script({"click cmdBrowse", "file " + kPath, "type txtPassword pw", "click cmdOK"});
    // A preset value different from 909, so the 909 checked below must come from the call.
    signer::glngErrorNumber = 5;
    EXPECT_FALSE(Sign(u"<SignedInfo/>"));
    EXPECT_EQ(signer::glngErrorNumber, 909);
    const std::string log = ErrorLog();
    if (row.description.ends_with("(")) {
        const std::string head = ErrorLine(909, row.description);
        // Compares only the head of the expected line, short of its last three characters, because
        // what follows the parenthesis varies; the newline count then confirms the log still holds
        // a single line.
        EXPECT_EQ(log.substr(0, head.size() - 3), head.substr(0, head.size() - 3)) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    } else {
        EXPECT_EQ(log, ErrorLine(909, row.description));
    }
    // After any of these failures the path box still holds the chosen file.
    EXPECT_EQ(PathBox(), kPath);
    EXPECT_EQ(PasswordBox(), row.passwordKept ? "pw" : "");
    // No error box is shown, and the dialog was shown only once: none of these failures leads to a
    // retry.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Showings().size(), 1u);
    // filesLeft rows expect the work directory to be non-empty after the call; all others expect
    // it empty.
    EXPECT_EQ(WorkEmpty(), !row.filesLeft);
    // The signer object is released even when the call fails.
    EXPECT_EQ(signer.live(), 0);
}

// 40000 is above 32767, the largest signed 16-bit value, so like a non-numeric answer it ends in
// Type mismatch; the prefix rows cover classes that are not registered.
INSTANTIATE_TEST_SUITE_P(
    Rows, SoftwareFailure,
    ::testing::Values(
        FailureRow{"AnswerOne", [](FakeSigner& s, const fs::path&) { s.answer("1"); },
                   "Unknown Error While Signing the data", true, false},
        FailureRow{"AnswerMinusOne", [](FakeSigner& s, const fs::path&) { s.answer("-1"); },
                   "Unknown Error While Signing the data", true, false},
        FailureRow{"AnswerThatIsNoNumber", [](FakeSigner& s, const fs::path&) { s.answer("ok"); },
                   "Type mismatch", true, false},
        FailureRow{"AnswerBeyondSixteenBits", [](FakeSigner& s, const fs::path&) { s.answer("40000"); },
                   "Type mismatch", true, false},
        FailureRow{"CallFails",
                   [](FakeSigner& s, const fs::path&) { s.fail(kAutomationError, "Key store locked"); },
                   "Key store locked", true, false},
        FailureRow{"SignerNotRegistered",
                   [](FakeSigner&, const fs::path&) { Unregister(keyfilesigner::kClsid); },
                   com::DescribeHResult(REGDB_E_CLASSNOTREG) + " (", true, false},
        FailureRow{"Base64LibNotRegistered",
                   [](FakeSigner&, const fs::path&) { Unregister(base64lib::kClsid); },
                   com::DescribeHResult(REGDB_E_CLASSNOTREG) + " (", false, true},
        // Whatever put them there, files that do not hold the signature asked for are not handed on.
        FailureRow{"SignatureFilesNotOfTheDataAskedFor", [](FakeSigner& s, const fs::path&) { s.forge(1); },
                   text::ToUtf8(signer::keyfile_text::kFilesReplaced), false, false},
        FailureRow{"LockFileIsALink",
                   [](FakeSigner&, const fs::path& work) {
                       // A link named like the lock file, pointing at a path that does not exist;
                       // the call refuses it, and the link stays in the work directory.
                       fs::create_symlink(work / "elsewhere", work / "temppkcs12.lock");
                   },
                   std::string(signer::keyfile_text::kFolderBusy) +
                       "the lock file \"temppkcs12.lock\" is a symbolic link, which is not followed",
                   true, true},
        FailureRow{"BaseNameWithAFolder",
                   [](FakeSigner& s, const fs::path& work) {
                       // The subfolder is created so that the base name's folder exists; it
                       // remains afterwards, so the work directory is not empty.
                       fs::create_directory(work / "sub");
                       s.rename("sub/temppkcs12");
                   },
                   "Bad file name or number", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoftwareDoubleTest, AnOpenFileDialogClassThatIsNotRegisteredEndsTheCallWith909) {
    // Unregistered before the script runs, so creating the Open-file dialog fails at the browse
    // click and no signer object is made.
    Unregister(commondialog::kClsid);
    Script({"click cmdBrowse"});
    EXPECT_FALSE(Sign(u"<SignedInfo/>"));
    EXPECT_EQ(signer::glngErrorNumber, 909);
    EXPECT_NE(ErrorLog().find(com::DescribeHResult(REGDB_E_CLASSNOTREG)), std::string::npos) << ErrorLog();
    EXPECT_EQ(signer.created(), 0);
}

TEST_F(SoftwareDoubleTest, ADialogThatCannotBeShownEndsTheCallWith909) {
    // A script line that makes the unlock dialog impossible to show.
    Script({"unavailable"});
    EXPECT_FALSE(Sign(u"<SignedInfo/>"));
    EXPECT_EQ(signer::glngErrorNumber, 909);
    EXPECT_EQ(ErrorLog(), ErrorLine(909, "The dialog dlgUnlocking could not be shown"));
}

TEST_F(SoftwareDoubleTest, AnErrorLogThatCannotBeWrittenReachesTheCaller) {
    signer.answer("1");
    // Makes the error log unwritable, so the failure answer "1" ends in an exception that escapes
    // Sign while the status code is still expected to be 909.
    LoseFolder();
    Script({"click cmdBrowse", "file " + kPath, "type txtPassword pw", "click cmdOK"});
    EXPECT_THROW(Sign(u"<SignedInfo/>"), runtime::Error);
    EXPECT_EQ(signer::glngErrorNumber, 909);
}

}  // namespace
