// clsSoftware with the real key-file signer, Base64Lib and Open-file dialog class, PKCS#12 files
// made by the openssl command line, and the unlock dialog answered by UI scripts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "platform/ui/service.h"
#include "signer/globals.h"
#include "tests/keyfilesigner/key_files.h"
#include "signer/dlgUnlocking.h"
#include "tests/secret/freed_memory_watch.h"
#include "tests/signer/software_fixture.h"
#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;
using keyfile_test::KeyFile;
using Lines = std::vector<std::string>;

// A SignedInfo-like text; its code page 1252 bytes are signed ("ë" is EB, "€" is 80).
const char16_t kSignedInfo[] =
    u"<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><CanonicalizationMethod "
    u"Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
    u"Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#8120\"><DigestValue>Zo\u00EB "
    u"\u20AC</DigestValue></Reference></SignedInfo>";

std::string Ansi(std::u16string_view text) { return text::ToAnsi(text); }

std::string Showing(const std::string& path, const std::string& maskedPassword) {
    return "dialog dlgUnlocking caption=\"Zorvan - Digital Signature Authentication\" fields: txtFilePath=\"" + path +
           "\" txtPassword=\"" + maskedPassword + "\" answer=hidden";
}

Lines Then(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class KeyFileKinds : public SoftwareTest, public ::testing::WithParamInterface<const char*> {};

// Done when a current and a legacy key file sign through the dialog and openssl verifies.
TEST_P(KeyFileKinds, SignsAndTheNextCallOffersTheSameKeyFile) {
    const std::string file = KeyFile(GetParam());
    Script(Then(Browse(file), {"type txtPassword " + std::string(keyfile_test::kPassword), "click cmdOK",
                               "click cmdCancel"}));
    signer::glngErrorNumber = 5;
    ASSERT_TRUE(Sign(kSignedInfo));
    ExpectVerifies(Ansi(kSignedInfo));
    EXPECT_EQ(dataAfter_, kSignedInfo);
    EXPECT_TRUE(WorkEmpty());  // both temporary files are gone
    EXPECT_EQ(PathBox(), file);
    EXPECT_EQ(PasswordBox(), "");
    EXPECT_EQ(signer::glngErrorNumber, 5);

    // The next call opens with the same file and an empty password box; Cancel clears both.
    EXPECT_FALSE(Sign(kSignedInfo));
    EXPECT_EQ(Showings(), (Lines{Showing(file, "*********"), Showing(file, "")}));
    EXPECT_EQ(PathBox(), "");
    EXPECT_EQ(PasswordBox(), "");
    EXPECT_EQ(signer::glngErrorNumber, 5);
    EXPECT_TRUE(WorkEmpty());
    EXPECT_FALSE(fs::exists(ErrorLogPath()));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(ui::ScriptRanOut());
    EXPECT_EQ(testing_support::ReadFile(script_->TranscriptPath()).find(keyfile_test::kPassword), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, KeyFileKinds, ::testing::Values("current.p12", "legacy.p12"),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

// 101 clears the path and keeps the password, 102 the other way round; each time the dialog comes
// back with OK disabled until the missing box is filled again.
TEST_F(SoftwareTest, AWrongFileAndAWrongPasswordSendTheUserBackToTheDialog) {
    const std::string bad = KeyFile("notpkcs12.p12");
    const std::string good = KeyFile("current.p12");
    Script(Then(Then(Browse(bad), {"type txtPassword wrong", "click cmdOK", "answer ok", "click cmdOK"}),
                Then(Browse(good), {"click cmdOK", "answer ok", "click cmdOK",
                                    "type txtPassword " + std::string(keyfile_test::kPassword), "click cmdOK"})));
    ASSERT_TRUE(Sign(kSignedInfo));
    ExpectVerifies(Ansi(kSignedInfo));
    EXPECT_EQ(Boxes(), (Lines{ErrorBox("Invalid Digital Signature File,Please try Again"),
                              ErrorBox("Invalid Pin,Please try Again")}));
    EXPECT_EQ(Showings(), (Lines{Showing(bad, "*****"), Showing(good, "*****"), Showing(good, "*********")}));
    EXPECT_FALSE(ui::ScriptRanOut());
    EXPECT_TRUE(WorkEmpty());
}

// A key file that holds no RSA key: no retry can help, so the call ends with 909 and the error log
// says what the file holds; the keytool-style file with an EC entry before the RSA one signs.
TEST_F(SoftwareTest, AKeyFileWithoutAnRsaKeyEndsTheCallSayingWhatItHolds) {
    const std::string ec = KeyFile("ec.p12");
    Script(Then(Browse(ec), {"type txtPassword " + std::string(keyfile_test::kPassword), "click cmdOK"}));
    EXPECT_FALSE(Sign(kSignedInfo));
    EXPECT_EQ(signer::glngErrorNumber, 909);
    EXPECT_NE(ErrorLog().find("909   the key file holds no RSA key (it holds an EC P-256 key)"), std::string::npos)
        << ErrorLog();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(PathBox(), ec);  // a run-time failure keeps both boxes
    EXPECT_EQ(PasswordBox(), keyfile_test::kPassword);
    EXPECT_TRUE(WorkEmpty());

    Script(Then(Browse(KeyFile("ec-then-rsa.p12")), {"click cmdOK"}));
    ASSERT_TRUE(Sign(kSignedInfo));
    ExpectVerifies(Ansi(kSignedInfo));
    EXPECT_TRUE(WorkEmpty());
}

// The password reaches the key file as typed, whatever the code page.
TEST_F(SoftwareTest, APasswordWithCharactersBeyondTheCodePageOpensTheKeyFile) {
    ASSERT_TRUE(SetACP(932));
    Script(Then(Browse(KeyFile("nonascii.p12")), {"type txtPassword " + text::ToUtf8(keyfile_test::kNonAsciiPassword),
                                                   "click cmdOK"}));
    EXPECT_TRUE(Sign(u"<SignedInfo/>"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SoftwareTest, ASymbolicLinkNamedLikeATemporaryFileIsNotWrittenThrough) {
    testing_support::TempDir elsewhere;
    const fs::path victim = elsewhere.path() / "victim";
    testing_support::WriteFile(victim, "keep me");
    fs::create_symlink(victim, work_.path() / "temppkcs12.sig");
    Script(Then(Browse(KeyFile("current.p12")), {"type txtPassword " + std::string(keyfile_test::kPassword),
                                                  "click cmdOK"}));
    ASSERT_TRUE(Sign(kSignedInfo));
    ExpectVerifies(Ansi(kSignedInfo));
    EXPECT_EQ(testing_support::ReadFile(victim), "keep me");
    EXPECT_TRUE(WorkEmpty());
}

// Writes bytes to a file straight from the caller's buffer, so no copy goes to the heap.
void WriteRaw(const std::string& path, const char* bytes, std::size_t length) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes, length), static_cast<ssize_t>(length));
    ::close(fd);
}

// The password lives in the dialog's box and in what is handed to the key-file signer; a box
// that is cleared, a retry and the dialog's unloading leave no copy of it in freed memory, as
// UTF-8 or as UTF-16. The password never passes through the test's own heap: openssl reads it
// from a file, and the script is written from a stack buffer.
//
// The password holds a character whose UTF-16 unit has both bytes set (U+0142), so that the
// little-endian copies this system makes cannot be mistaken for the big-endian one that OpenSSL's
// key derivation keeps to itself and frees unwiped.
TEST_F(SoftwareTest, ThePasswordLeavesNoCopyInFreedMemory) {
    const char utf8[] = "Wm9-\xC5\x82x4Lq";
    const char16_t utf16[] = u"Wm9-\u0142x4Lq";
    const std::string_view needles[] = {std::string_view(utf8, sizeof utf8 - 1),
                                        std::string_view(reinterpret_cast<const char*>(utf16), sizeof utf16 - 2)};

    testing_support::TempDir keys;
    const std::string k = testing_support::ShellQuote(keys.str()) + "/";
    const std::string folder = testing_support::ShellQuote(keyfile_test::KeyFileFolder()) + "/";
    WriteRaw(keys.str() + "/pass", utf8, sizeof utf8 - 1);
    testing_support::RunOrThrow("openssl pkcs12 -export -inkey " + folder + "key.pem -in " + folder +
                                "cert.pem -passout file:" + k + "pass -out " + k + "mine.p12");
    const std::string bad = KeyFile("notpkcs12.p12");
    const std::string good = keys.str() + "/mine.p12";

    for (std::string_view needle : needles) {
        Script({});
        char text[1024];
        const int length = std::snprintf(text, sizeof text,
                                          "click cmdBrowse\nfile %s\ntype txtPassword %s\nclick cmdOK\nanswer ok\n"
                                          "click cmdBrowse\nfile %s\nclick cmdOK\n",
                                          bad.c_str(), utf8, good.c_str());
        WriteRaw(fs::path(script_->TranscriptPath()).replace_filename("answers.txt").string(), text,
                 static_cast<std::size_t>(length));
        std::fill(text, text + sizeof text, '\0');
        secret_test::FreedMemoryWatch watch(needle);
        EXPECT_TRUE(Sign(kSignedInfo));
        signer::UnloadUnlockingDialog();
        ui::ResetFromEnvironment();  // the script goes too
        EXPECT_EQ(watch.Hits(), 0) << (needle.size() == sizeof utf16 - 2 ? "UTF-16" : "UTF-8");
    }
}

}  // namespace
