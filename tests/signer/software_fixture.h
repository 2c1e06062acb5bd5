// clsSoftware driven as the pipeline drives it: an initialised thread, Base64Lib, the Open-file
// dialog class and the key-file signer registered in the test's registry, an empty current
// directory, and the dialogs answered by a UI script.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/variant_owner.h"
#include "signer/clsSoftware.h"
#include "tests/signer/signer_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_script.h"

class SoftwareTest : public SignerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Answers the next dialogs and boxes from these lines (replacing an earlier script).
    void Script(const std::vector<std::string>& lines);
    // One call of clsSoftware.signing with "rsa-sha1"; the outputs land in signValue_ and
    // certificate_. Errors that escape the call travel on to the test.
    bool Sign(const std::u16string& data);
    std::string SignValue() const;
    std::string Certificate() const;
    // What the unlock dialog's boxes hold now (UTF-8).
    std::string PathBox() const;
    std::string PasswordBox() const;
    // The transcript lines of the message boxes shown, and of the showings of the unlock dialog.
    std::vector<std::string> Boxes() const;
    std::vector<std::string> Showings() const;
    // Whether the current directory holds nothing.
    bool WorkEmpty() const;
    // openssl verifies signValue_ over the text's code-page bytes with the key of certificate_.
    void ExpectVerifies(const std::string& ansiText);

    std::u16string dataAfter_;
    com::Variant signValue_;
    com::Variant certificate_;
    testing_support::TempDir work_;
    std::unique_ptr<testing_support::UiScript> script_;

private:
    std::unique_ptr<testing_support::ScopedCwd> cwd_;
};

// A UI line that opens the key file: "click cmdBrowse" then "file <path>".
std::vector<std::string> Browse(const std::string& path);

// The transcript line of an error box of the signer, answered OK.
std::string ErrorBox(const std::string& text);
