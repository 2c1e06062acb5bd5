/*
 * Sets up the answers to the signing dialogs as a UI script held in memory. PrepareAnswers takes
 * the PIN source for a smart card and the password source otherwise. With no source it only checks
 * that a UI can be shown and, when a key file is named, scripts the browse click and the file
 * choice. With a source it reads the secret, appends the type and click steps and installs the
 * script through ui::SetScriptText, which AnswersRanOut later asks about.
 */
#include "tools/xmlsign/dialog_answers.h"

#include <cstdlib>

#include "platform/secret/wipe.h"
#include "platform/ui/service.h"
#include "tools/xmlsign/secret_input.h"

namespace xmlsign {

namespace {

// The controls of the dialogs, by the names a UI script uses for them.
constexpr const char* kPinEdit = "201";  // the PIN dialog's edit
constexpr const char* kPinOk = "OK";
constexpr const char* kBrowse = "cmdBrowse";
constexpr const char* kPasswordBox = "txtPassword";
constexpr const char* kUnlockOk = "cmdOK";

std::string ReadSecret(const SecretSource& source, Secret* secret) {
    std::string error;
    // With a descriptor source the value is the descriptor's number as text; otherwise it is a
    // file path. A failure returns the option and the reader's error, e.g. "--pin-file: " followed
    // by that error.
    const bool read = source.fromFd() ? secret->ReadFd(std::atoi(source.value.c_str()), &error)
                                      : secret->ReadFile(source.value, &error);
    return read ? "" : source.option + ": " + error;
}

// "type CONTROL SECRET" and the click that follows, appended without a copy of the secret.
void AppendTyped(std::string& script, const char* control, const Secret& typed, const char* ok) {
    secret::Append(script, std::string("type ") + control + " ");
    secret::Append(script, typed.text());
    secret::Append(script, std::string("\nclick ") + ok + "\n");
}

// E.g. "--pin-fd 3"; it names the script and appears in the error when the script cannot be set.
std::string Label(const SecretSource& source) { return source.option + " " + source.value; }

std::string NothingCanBeShown(const SignOptions& o, const std::string& why) {
    const std::string asked = o.smartCard() ? "the PIN" : "the key file's password";
    const std::string option = o.smartCard() ? "--pin-fd N" : "--key-file PATH --password-fd N";
    return "cannot ask for " + asked + ": " + why + ". Run it in a terminal, or set CHEQUESIGN_UI (gui, terminal " +
           "or script:FILE), or give " + asked + " with " + option;
}

}  // namespace

std::string PrepareAnswers(const SignOptions& o) {
    const SecretSource& source = o.smartCard() ? o.pin : o.password;
    if (!source.given()) {
        if (std::string why = ui::WhyNothingCanBeShown(); !why.empty()) return NothingCanBeShown(o, why);
        // With no secret and no key file there is nothing to script, and a person answers every
        // dialog.
        if (o.keyFile.empty()) return "";
        // The file is chosen as a person chooses it; the person answers the rest.
        std::string script = std::string("click ") + kBrowse + "\nfile " + o.keyFile + "\n";
        return ui::SetScriptText("--key-file", script, true) ? "" : "the UI cannot be set up to preselect --key-file";
    }
    Secret secret;
    // A secret that cannot be read stops here, before any script is set.
    if (std::string error = ReadSecret(source, &secret); !error.empty()) return error;
    std::string script;
    if (o.smartCard()) {
        AppendTyped(script, kPinEdit, secret, kPinOk);
    } else {
        // The key file is chosen first; then the password is typed into its box and confirmed.
        secret::Append(script, std::string("click ") + kBrowse + "\nfile " + o.keyFile + "\n");
        AppendTyped(script, kPasswordBox, secret, kUnlockOk);
    }
    return ui::SetScriptText(Label(source), script, false) ? "" : "the UI cannot be set up to answer from " + Label(source);
}

bool AnswersRanOut(const SignOptions& o) {
    // Without a given secret a person answered, so the UI's script state is not consulted and the
    // result is false.
    return (o.smartCard() ? o.pin : o.password).given() && ui::ScriptRanOut();
}

}  // namespace xmlsign
