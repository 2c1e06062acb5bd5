// Signing and certificate export against the scriptable test module, with the real Base64Lib
// and, for the conversion's failure paths, a misbehaving stand-in for it.
#include <gtest/gtest.h>

#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>

#include <filesystem>

#include "components/base64lib/base64_interface.h"
#include "platform/files/folder_lock.h"
#include "tests/signing/mock_token.h"
#include "tests/signing/signing_client.h"
#include "tests/support/com_registration.h"
#include "tests/support/run_command.h"
#include "tests/support/ui_script.h"

namespace ts = testing_support;
using Lines = std::vector<std::string>;

namespace {


// The mock's signature for data of n bytes: 128 bytes counting up from n.
std::string MockSignature(std::size_t dataLength, std::size_t length = 128) {
    // For five bytes of data, such as "hello", this gives the byte values 5 through 132.
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s.push_back(static_cast<char>(dataLength + i));
    return s;
}

class SignTest : public ::testing::Test {
protected:
    // Base64Lib.so is registered before the session opens. The UiScript answers the token login
    // only while SetUp runs, and clearing the log makes each test's calls start after the session
    // setup.
    void SetUp() override {
        ts::RegisterModule(std::string(CS_BUILD_DIR) + "/lib/Base64Lib.so");
        ts::UiScript ui(ts::kMockTokenLogin);
        ASSERT_TRUE(control.openSession());
        token.ClearLog();
    }
    void TearDown() override { control.closeSession(); }
    void UseFakeBase64(const char* mode) {
        // Points the Base64Lib prog id and class id at fake_base64.so, which reads its mode from
        // FAKE_BASE64_MODE.
        ts::RegisterClassEntries(base64lib::kProgId, base64lib::kClsid,
                                 std::string(CS_BUILD_DIR) + "/tests/fakes/fake_base64.so");
        mode_.reset();  // restore the old value before taking the new one
        // Without the reset above, the new ScopedEnv would save the previous mode, and destroying
        // the old one afterwards would restore the value from before the first call, wiping out
        // the new mode.
        mode_ = std::make_unique<ts::ScopedEnv>("FAKE_BASE64_MODE", mode);
    }

    // Declaration order matters: cwd changes into cwdDir before control is built, so Base64.enc
    // lands in cwdDir. Destruction runs in reverse, so control goes before the directory is
    // restored.
    ts::MockToken token;
    ts::TempDir cwdDir;
    ts::ScopedCwd cwd{cwdDir.path()};
    ts::SigningClient control;
    std::unique_ptr<ts::ScopedEnv> mode_;
};

TEST_F(SignTest, SigningSignsTheAnsiBytesOnTheTokenAndReturnsTheirBase64) {
    bool wasNull = true;
    // The default algorithm path is not used here: "rsa-sha1" is passed, and wasNull starts true
    // so that the false result is a real write.
    std::string signature = control.signing("hello", "rsa-sha1", &wasNull);
    EXPECT_FALSE(wasNull);
    EXPECT_EQ(signature, ts::Base64Of(MockSignature(5)));
    // Three search calls, then SignInit and Sign with the five data bytes. The returned text is
    // the Base64 of the 128-byte signature for five bytes.
    EXPECT_EQ(token.Calls(),
              (Lines{"C_FindObjectsInit(session=85,template=[0:8:0300000000000000 264:1:01],count=2)",
                     "C_FindObjects(session=85,max=5)", "C_FindObjectsFinal(session=85)",
                     "C_SignInit(session=85,mechanism=6,param=null:0,key=256)",
                     "C_Sign(session=85,data=68656c6c6f,len=5,buffer=ptr,siglen=512)"}));
    EXPECT_EQ(control.getErrorCode(), "0");
    EXPECT_FALSE(std::filesystem::exists(cwdDir.path() / "Base64.enc"));
}

struct DataRow {
    const char* name;
    std::string text;  // UTF-8, as the host holds it
    const char* bytes; // what C_Sign receives, in hex
    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const DataRow& c, std::ostream* os) { *os << c.name; }
};

class SignedBytesTest : public SignTest, public ::testing::WithParamInterface<DataRow> {};

TEST_P(SignedBytesTest, ReachTheTokenAsAnsiBytesUpToTheFirstNul) {
    // Only the AnyAlgorithm row passes an empty algorithm. The others pass rsa-sha256, and
    // calls[3] must show the same mechanism either way.
    std::string alg = GetParam().name == std::string("AnyAlgorithm") ? "" : "rsa-sha256";
    EXPECT_FALSE(control.signing(GetParam().text, alg).empty());
    Lines calls = token.Calls();
    // Three search calls, then SignInit and Sign.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_NE(calls[3].find("mechanism=6"), std::string::npos) << "the mechanism is fixed";
    std::string bytes = GetParam().bytes;
    // The length is half the hex length, so "6162" gives len=2 and "" gives len=0.
    EXPECT_EQ(calls[4], "C_Sign(session=85,data=" + bytes + ",len=" + std::to_string(bytes.size() / 2) +
                            ",buffer=ptr,siglen=512)");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SignedBytesTest,
    ::testing::Values(DataRow{"StopsAtAnEmbeddedNul", std::string("ab\0cd", 5), "6162"},
                      DataRow{"CodePageCharacter", "\xC3\xA9", "e9"},
                      DataRow{"OutsideTheCodePageBecomesQuestionMark", "x\xC5\x9Dy", "783f79"},
                      DataRow{"EmptyDataHasLengthZero", "", ""},
                      DataRow{"AnyAlgorithm", "abc", "616263"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SignFailureRow {
    const char* name;
    bool certificate;         // getCertificate rather than signing
    const char* failing;      // function that fails, or null
    unsigned long rv;
    const char* alsoFailing;  // a second function failing (the closing call), or null
    // How many key and certificate objects the token's searches will find.
    unsigned long keys, certificates;
    Lines expectedCalls;
    const char* expectedCode;
    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const SignFailureRow& c, std::ostream* os) { *os << c.name; }
};

class SignFailureTest : public SignTest, public ::testing::WithParamInterface<SignFailureRow> {};

TEST_P(SignFailureTest, ReturnsEmptyWithTheCodeAndClosesTheSearch) {
    const SignFailureRow& row = GetParam();
    // Each pushRv queues a return value for the named function. The second failing function always
    // gets 0x5.
    token.setObjects(row.keys, row.certificates);
    if (row.failing) token.pushRv(row.failing, row.rv);
    if (row.alsoFailing) token.pushRv(row.alsoFailing, 0x5);
    bool wasNull = false;
    std::string result = row.certificate ? control.getCertificate(&wasNull) : control.signing("data", "", &wasNull);
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(wasNull);
    // Names holds function names only, without arguments, in call order.
    EXPECT_EQ(token.Names(), row.expectedCalls);
    EXPECT_EQ(control.getErrorCode(), row.expectedCode);

    // Every search was closed: a later search in the same session works.
    token.setObjects(1, 1);
    EXPECT_FALSE((row.certificate ? control.getCertificate() : control.signing("data")).empty());
    // A success does not reset the status code left by the failure before it.
    EXPECT_EQ(control.getErrorCode(), row.expectedCode) << "a later success clears nothing";
}

const Lines kSearch = {"C_FindObjectsInit", "C_FindObjects", "C_FindObjectsFinal"};
// The three search calls followed by the given calls.
Lines SearchThen(Lines more) {
    Lines all = kSearch;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SignFailureTest,
    ::testing::Values(
        SignFailureRow{"KeySearchInitFails", false, "C_FindObjectsInit", 0x12, nullptr, 1, 1, {"C_FindObjectsInit"}, "18"},
        SignFailureRow{"KeySearchFindFailsAndItsCodeStays", false, "C_FindObjects", 0x30, "C_FindObjectsFinal", 1, 1,
                   kSearch, "48"},
        SignFailureRow{"NoKeyGives418AfterClosing", false, nullptr, 0, "C_FindObjectsFinal", 0, 1, kSearch, "418"},
        SignFailureRow{"KeySearchFinalFails", false, "C_FindObjectsFinal", 0x32, nullptr, 1, 1, kSearch, "50"},
        SignFailureRow{"SignInitFails", false, "C_SignInit", 0x60, nullptr, 1, 1, SearchThen({"C_SignInit"}), "96"},
        SignFailureRow{"SignFails", false, "C_Sign", 0x150, nullptr, 1, 1, SearchThen({"C_SignInit", "C_Sign"}), "336"},
        SignFailureRow{"CertSearchInitFails", true, "C_FindObjectsInit", 0x12, nullptr, 1, 1, {"C_FindObjectsInit"},
                   "18"},
        SignFailureRow{"CertSearchFindFails", true, "C_FindObjects", 0x30, "C_FindObjectsFinal", 1, 1, kSearch, "48"},
        SignFailureRow{"NoCertificateGives419", true, nullptr, 0, nullptr, 1, 0, kSearch, "419"},
        SignFailureRow{"LengthQueryFails", true, "C_GetAttributeValue", 0x12, nullptr, 1, 1,
                   SearchThen({"C_GetAttributeValue"}), "18"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignTest, SecondCertificateReadFailingKeepsItsCode) {
    // The first read of the attribute succeeds and the second returns 0x13, so the code is "19".
    token.pushRv("C_GetAttributeValue", 0);
    token.pushRv("C_GetAttributeValue", 0x13);
    EXPECT_TRUE(control.getCertificate().empty());
    EXPECT_EQ(token.Names(), SearchThen({"C_GetAttributeValue", "C_GetAttributeValue"}));
    EXPECT_EQ(control.getErrorCode(), "19");
}

TEST_F(SignTest, GetCertificateReadsTheValueInTwoCallsAndReturnsItsBase64) {
    // Ten bytes that include a zero byte and 0xff, so the Base64 round trip covers both.
    const std::string der("\x30\x82\x01\x0a\x02\x82\x01\x01\x00\xff", 10);
    token.setCertificate(reinterpret_cast<const unsigned char*>(der.data()), der.size());
    EXPECT_EQ(control.getCertificate(), ts::Base64Of(der));
    // The first read passes a null value and length 0 to learn the size, 10, and the second passes
    // a buffer of exactly that length.
    EXPECT_EQ(token.Calls(),
              (Lines{"C_FindObjectsInit(session=85,template=[0:8:0100000000000000],count=1)",
                     "C_FindObjects(session=85,max=5)", "C_FindObjectsFinal(session=85)",
                     "C_GetAttributeValue(session=85,object=512,type=17,value=null,len=0,count=1)",
                     "C_GetAttributeValue(session=85,object=512,type=17,value=ptr,len=10,count=1)"}));
}

TEST_F(SignTest, ACertificateLengthThatCannotBeRealGives419WithoutReading) {
    // The largest unsigned long and 1 MiB plus one byte are both refused after the length query.
    for (unsigned long length : {~0UL, 1024UL * 1024 + 1}) {
        token.ClearLog();
        token.setReportedCertLength(length);
        EXPECT_TRUE(control.getCertificate().empty());
        EXPECT_EQ(control.getErrorCode(), "419");
        EXPECT_EQ(token.Names().back(), "C_GetAttributeValue");
        // Three search calls plus the one length query: the value is never read.
        EXPECT_EQ(token.Names().size(), 4u) << "no second read";
    }
}

// xmlSigning returns 0 both after a real signature and when no key is found. Only the status code,
// "0" or "418", tells the two apart.
TEST_F(SignTest, XmlSigningSignsButReturnsNothingButZero) {
    EXPECT_EQ(control.xmlSigning("hello", "rsa-sha1", 128), 0);
    EXPECT_EQ(token.Names(), SearchThen({"C_SignInit", "C_Sign"}));
    EXPECT_EQ(control.getErrorCode(), "0");
    token.setObjects(0, 1);
    EXPECT_EQ(control.xmlSigning("hello", "", 0), 0);
    EXPECT_EQ(control.getErrorCode(), "418");
}

TEST_F(SignTest, AnExistingBase64EncIsOverwrittenAndRemoved) {
    // An existing 4096-byte file is longer than the new content. Getting the exact signature back
    // shows that none of its old bytes end up in the result.
    ts::WriteFile(cwdDir.path() / "Base64.enc", std::string(4096, 'x'));
    EXPECT_EQ(control.signing("hello"), ts::Base64Of(MockSignature(5)));
    EXPECT_FALSE(std::filesystem::exists(cwdDir.path() / "Base64.enc"));
}

// A symbolic link of that name is neither followed nor removed: the call fails naming the file.
TEST_F(SignTest, ASymbolicLinkNamedBase64EncIsNotFollowed) {
    ts::TempDir elsewhere;
    auto target = elsewhere.path() / "victim.txt";
    ts::WriteFile(target, "keep me");
    std::filesystem::create_symlink(target, cwdDir.path() / "Base64.enc");
    // Dispatch id 1 is signing and 2 is getCertificate, and both must refuse the link.
    for (DISPID method : {1, 2}) {
        ts::CallResult r = method == 1 ? control.Invoke(1, {"hello", "rsa-sha1"}) : control.Invoke(2, {});
        EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << method;
        EXPECT_NE(r.description.find("\"Base64.enc\" is not safe: it is a symbolic link"), std::string::npos)
            << r.description;
        // Failures over the file do not touch the status code.
        EXPECT_EQ(control.getErrorCode(), "0");
    }
    EXPECT_EQ(ts::ReadFile(target), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(cwdDir.path() / "Base64.enc"));
}

// Processes converting in one folder take turns on the file's name: while another holds the lock
// beside it, the conversion waits, then converts its own bytes.
TEST_F(SignTest, AnotherProcessConvertingInTheFolderIsWaitedFor) {
    // The child reports through the pipe once it holds the lock, so the parent signs only while
    // the lock is taken.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        std::string error;
        // The child takes the lock beside Base64.enc in the shared working directory, waiting up
        // to five seconds.
        files::FolderLock lock = files::FolderLock::Take("Base64.enc.lock", std::chrono::seconds(5), &error);
        const char byte = lock ? 'y' : 'n';
        // One byte says whether the lock was taken. A failed write exits with 2, which the
        // exit-code check below catches.
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        // Holds the lock for 300 ms, long enough for the parent's signing to have to wait.
        usleep(300 * 1000);
        ts::WriteFile("let-go", "");  // just before the lock goes
        lock = files::FolderLock();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // The parent closes both of its ends. The child's copies close when it exits.
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(byte, 'y');
    EXPECT_EQ(control.signing("hello"), ts::Base64Of(MockSignature(5)));
    // "let-go" already existing when signing returns shows that the call finished after the child
    // was about to release the lock.
    EXPECT_TRUE(std::filesystem::exists(cwdDir.path() / "let-go"));
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_EQ(ts::ExitCode(status), 0);
    std::filesystem::remove(cwdDir.path() / "let-go");
    EXPECT_TRUE(std::filesystem::is_empty(cwdDir.path()));  // neither the file nor its lock stays
}

TEST_F(SignTest, ALockFileThatIsALinkIsNotFollowed) {
    ts::TempDir elsewhere;
    // A dangling link: following it would create the lock file in elsewhere.
    std::filesystem::create_symlink(elsewhere.path() / "lock", cwdDir.path() / "Base64.enc.lock");
    ts::CallResult r = control.Invoke(1, {"hello", "rsa-sha1"});
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
    EXPECT_NE(r.description.find("the lock file \"Base64.enc.lock\" is a symbolic link"), std::string::npos)
        << r.description;
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "lock"));
    EXPECT_FALSE(std::filesystem::exists(cwdDir.path() / "Base64.enc"));
}

TEST_F(SignTest, TheTemporaryFileIsReadableByItsOwnerOnly) {
    UseFakeBase64("mode");  // the stand-in answers with the file's permission bits
    ts::WriteFile(cwdDir.path() / "Base64.enc", "");
    // The file already exists with mode 0644. The answer "600" shows that the control set
    // owner-only bits on the file it used anyway.
    chmod((cwdDir.path() / "Base64.enc").c_str(), 0644);
    EXPECT_EQ(control.signing("hello"), "600");
    EXPECT_FALSE(std::filesystem::exists(cwdDir.path() / "Base64.enc"));
}

TEST_F(SignTest, Base64LibNotRegisteredShowsCreationFailedAfterTheTokenSigned) {
    // An empty registry leaves Base64Lib unregistered, and SetSigningComponent points the signing
    // component back at the token module so the token can still sign.
    ts::ScopedPrefix emptyRegistry;
    ts::SetSigningComponent(ts::MockModulePath());
    ts::UiScript ui({"answer ok"});
    bool wasNull = false;
    EXPECT_TRUE(control.signing("hello", "", &wasNull).empty());
    EXPECT_TRUE(wasNull);
    EXPECT_EQ(token.Names().back(), "C_Sign");
    auto boxes = ui.Shown("Creation Failed");
    ASSERT_EQ(boxes.size(), 1u);
    // One message box with title "Signing", text "Creation Failed", an OK button and an
    // exclamation icon.
    EXPECT_NE(boxes[0].find("title=\"Signing\" text=\"Creation Failed\" buttons=ok icon=exclamation"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(control.getErrorCode(), "0");
}

TEST_F(SignTest, AFailingConversionLeavesNoTextNoFileAndTheCodeUnchanged) {
    // Each mode makes the conversion fail in its own way. Both must give an empty result, no file
    // and an unchanged code.
    for (const char* mode : {"fail", "null"}) {
        UseFakeBase64(mode);
        bool wasNull = false;
        EXPECT_TRUE(control.signing("hello", "", &wasNull).empty()) << mode;
        EXPECT_TRUE(wasNull) << mode;
        EXPECT_FALSE(std::filesystem::exists(cwdDir.path() / "Base64.enc")) << mode;
        EXPECT_EQ(control.getErrorCode(), "0") << mode;
    }
}

// Keeps files of this process to one byte while it lives; a longer write fails (EFBIG).
class SmallFileSizeLimit {
public:
    SmallFileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // SIGXFSZ is ignored, so an over-long write fails with EFBIG instead of ending the test
        // process.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = 1;
        // Only the soft limit drops to one byte. The saved hard limit lets the destructor raise it
        // again.
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// A temporary file that cannot be written or deleted fails the call with the file's name and
// the system's reason; the status code stays as it was.
TEST_F(SignTest, ATemporaryFileThatCannotBeWrittenOrDeletedFailsTheCall) {
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"deleted before the control could", "could not be deleted: No such file or directory"},
        {"a directory of that name", "could not be written: File exists"},
        {"larger than the process may write", "could not be written: File too large"},
    };
    const auto file = cwdDir.path() / "Base64.enc";
    for (const auto& c : cases) {
        for (DISPID method : {1, 2}) {
            const std::string name = std::string(c.name) + (method == 1 ? " (signing)" : " (getCertificate)");
            std::unique_ptr<SmallFileSizeLimit> limit;
            // Each case sets up before the call: fake_base64.so deletes the file itself, a
            // directory takes the name, or the one-byte size limit applies.
            if (c.name == cases[0].name) UseFakeBase64("delete");
            if (c.name == cases[1].name) std::filesystem::create_directory(file);
            if (c.name == cases[2].name) limit = std::make_unique<SmallFileSizeLimit>();
            ts::CallResult r = method == 1 ? control.Invoke(1, {"hello", "rsa-sha1"}) : control.Invoke(2, {});
            // The limit is lifted straight after the call, so gtest's own output and later files
            // are not cut short.
            limit.reset();
            EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << name;
            EXPECT_EQ(r.value.vt, VT_EMPTY) << name;
            EXPECT_NE(r.description.find(std::string("\"Base64.enc\" ") + c.reason), std::string::npos)
                << name << ": " << r.description;
            EXPECT_EQ(control.getErrorCode(), "0") << name;
            // The directory case must leave its directory in place. The others must leave nothing,
            // and remove then clears the name for the next iteration.
            if (c.name == cases[1].name)
                EXPECT_TRUE(std::filesystem::is_directory(file)) << name << ": the directory stays";
            else
                EXPECT_FALSE(std::filesystem::exists(file)) << name << ": no part-written file is left";
            std::filesystem::remove(file);
        }
    }
}

// The component reads Base64.enc again by name. Another user who can rename entries of the folder
// could put a link to, or a copy of, a private file there first: the call then fails rather than
// return those bytes as a signature.
TEST_F(SignTest, AFolderOthersCanChangeIsRefusedNamingIt) {
    for (const auto& c : ts::kFolderStates) {
        ts::ScopedFolderState state(cwdDir.path(), c);
        if (!state.applies()) continue;  // only root can hand a folder to another user
        ASSERT_TRUE(state.made()) << c.name;
        ts::CallResult r = control.Invoke(1, {"hello", "rsa-sha1"});
        // An empty reason marks a folder state the call must accept.
        if (*c.reason == '\0') {
            EXPECT_EQ(r.hr, S_OK) << c.name << ": " << r.description;
        } else {
            EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << c.name;
            EXPECT_EQ(r.value.vt, VT_EMPTY) << c.name;
            EXPECT_NE(r.description.find(c.reason), std::string::npos) << c.name << ": " << r.description;
            // The description must name the folder's path, not just the file.
            EXPECT_NE(r.description.find(cwdDir.str()), std::string::npos) << c.name << ": " << r.description;
        }
        // symlink_status makes a dangling link count as existing too.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(cwdDir.path() / "Base64.enc"))) << c.name;
        EXPECT_EQ(control.getErrorCode(), "0") << c.name;
    }
}

TEST_F(SignTest, ABase64EncReplacedDuringTheConversionFailsTheCall) {
    ts::TempDir elsewhere;
    const auto secret = elsewhere.path() / "private.key";
    ts::WriteFile(secret, "PRIVATE-BYTES");
    chmod(secret.c_str(), 0600);
    // FAKE_BASE64_SECRET tells fake_base64.so which file to put in place of Base64.enc.
    ts::ScopedEnv secretPath("FAKE_BASE64_SECRET", secret.string());
    for (const char* mode : {"swap-link", "swap-file"}) {
        UseFakeBase64(mode);  // the stand-in swaps the name, then reads it
        ts::CallResult r = control.Invoke(1, {"hello", "rsa-sha1"});
        EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << mode;
        EXPECT_EQ(r.value.vt, VT_EMPTY) << mode;
        EXPECT_NE(r.description.find("replaced while it was being read"), std::string::npos) << r.description;
        // The private file's bytes stay unchanged after either swap.
        EXPECT_EQ(ts::ReadFile(secret), "PRIVATE-BYTES") << mode;
        // Clears whatever the swap left under the name before the next mode runs.
        std::filesystem::remove(cwdDir.path() / "Base64.enc");
    }
}

}  // namespace
