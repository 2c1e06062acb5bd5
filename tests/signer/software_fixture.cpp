/*
 * Prepares each key-file signing test: registers the three component modules, enters a
 * single-threaded COM apartment and moves into an empty work directory. TearDown undoes these
 * steps, releasing the output variants and unloading the unlock dialog before COM is
 * uninitialised, then leaving the work directory and dropping the script. Sign runs one
 * clsSoftware call through clsIcrypto and checks that the algorithm variable comes back unchanged.
 * The remaining helpers read the dialog's boxes, the script's transcript and the work directory,
 * and ExpectVerifies checks the signature with the openssl command line.
 */
#include "tests/signer/software_fixture.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "platform/com_services/creation.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "signer/dlgUnlocking.h"
#include "tests/support/com_registration.h"
#include "tests/support/run_command.h"

namespace {
const std::string kLib = std::string(CS_BUILD_DIR) + "/lib/";

std::string TextOf(const VARIANT& v) {
    EXPECT_THAT(v.vt, testing::AnyOf(VT_BSTR, VT_EMPTY));
    return v.vt == VT_BSTR ? text::ToUtf8(text::View(v.bstrVal)) : std::string();
}
}  // namespace

void SoftwareTest::SetUp() {
    SignerTest::SetUp();
    for (const char* module : {"Base64Lib.so", "CommonDialog.so", "KeyFileSigner.so"})
        testing_support::RegisterModule(kLib + module);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // Held by pointer so the directory change comes after registration and COM start-up, and can
    // be undone in TearDown before the base class tears down.
    cwd_ = std::make_unique<testing_support::ScopedCwd>(work_.path());
}

void SoftwareTest::TearDown() {
    signValue_ = com::Variant();
    certificate_ = com::Variant();
    // The unlock dialog is unloaded while COM is still initialised.
    signer::UnloadUnlockingDialog();
    CoUninitialize();
    cwd_.reset();
    script_.reset();
    SignerTest::TearDown();
}

void SoftwareTest::Script(const std::vector<std::string>& lines) {
    // The old script is destroyed before the new one is built, so two scripts never exist at once.
    script_.reset();
    script_ = std::make_unique<testing_support::UiScript>(lines);
}

bool SoftwareTest::Sign(const std::u16string& data) {
    dataAfter_ = data;
    std::u16string alg = u"rsa-sha1";
    signer::clsSoftware software;
    signer::clsIcrypto& signer = software;
    const bool ok = signer.signing(dataAfter_, alg, *signValue_.put(), *certificate_.put());
    // The algorithm is passed as a variable; the call must leave it as "rsa-sha1".
    EXPECT_EQ(alg, u"rsa-sha1");
    return ok;
}

std::string SoftwareTest::SignValue() const { return TextOf(signValue_.get()); }
std::string SoftwareTest::Certificate() const { return TextOf(certificate_.get()); }

std::string SoftwareTest::PathBox() const {
    return text::ToUtf8(signer::UnlockingDialog().Text(signer::dlgUnlocking::txtFilePath));
}
std::string SoftwareTest::PasswordBox() const {
    return text::ToUtf8(signer::UnlockingDialog().Text(signer::dlgUnlocking::txtPassword));
}

// Both return the transcript lines of the current script that start with the given prefix, so
// Script must have been called first.
std::vector<std::string> SoftwareTest::Boxes() const { return script_->Shown("messagebox "); }
std::vector<std::string> SoftwareTest::Showings() const { return script_->Shown("dialog dlgUnlocking "); }

// work_ is the current directory for the whole test, so this shows whether the call left files
// behind.
bool SoftwareTest::WorkEmpty() const { return std::filesystem::is_empty(work_.path()); }

void SoftwareTest::ExpectVerifies(const std::string& ansiText) {
    testing_support::TempDir check;
    testing_support::WriteFile(check.path() / "signed.bin", ansiText);
    testing_support::WriteFile(check.path() / "sig.bin", testing_support::BytesOfBase64(SignValue()));
    testing_support::WriteFile(check.path() / "cert.der", testing_support::BytesOfBase64(Certificate()));
    // Quotes the check directory once, so each file path below is that quoted prefix plus a plain
    // file name.
    const std::string d = testing_support::ShellQuote(check.str()) + "/";
    // Extracts the certificate's public key to PEM, then verifies the SHA-1 signature over the
    // signed bytes; "Verified OK" is what openssl prints on success.
    testing_support::RunOrThrow("openssl x509 -inform DER -in " + d + "cert.der -pubkey -noout > " + d + "pub.pem");
    const std::string out = testing_support::RunOrThrow("openssl dgst -sha1 -verify " + d + "pub.pem -signature " +
                                                        d + "sig.bin " + d + "signed.bin");
    EXPECT_NE(out.find("Verified OK"), std::string::npos) << out;
}

std::vector<std::string> Browse(const std::string& path) { return {"click cmdBrowse", "file " + path}; }

std::string ErrorBox(const std::string& text) {
    return "messagebox title=\"Zorvan\" text=\"" + text + "\" buttons=ok icon=error answer=ok";
}
