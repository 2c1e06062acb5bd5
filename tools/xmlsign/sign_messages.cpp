/*
 * Turns a signer status code into "code: text". Code 0 is handed to NoStatusCodeMessage, which
 * writes its own "0: " prefix. Codes 901 and 909 get messages built at run time: the key store
 * directory for 901, and the error log line for 909. Other codes are looked up in the table, and
 * any code not found there is named as a Cryptoki return value.
 */
#include "tools/xmlsign/sign_messages.h"

#include <cstdint>

#include "platform/crypt/provider.h"
#include "tools/xmlsign/ckr_names.h"

namespace xmlsign {

namespace {

// One table row: a status code and its plain-words meaning.
struct Explanation {
    long code;
    const char* text;
};

// The codes of the Signing control and of the signer component.
constexpr Explanation kExplanations[] = {
    {160, "no PIN was entered (or the last allowed PIN was wrong: CKR_PIN_INCORRECT)"},
    {164, "the PIN is locked; ask for it to be unlocked"},
    {418, "the token has no private key that may sign"},
    {419, "the token has no certificate"},
    {420, "the Cryptoki module named by SigningComponent could not be loaded (run xmlsign doctor)"},
    {421, "the SigningComponent value, the name of the Cryptoki module, could not be read (run xmlsign doctor)"},
    {444, "cancelled by the user, or no token"},
    {900, "the document is not well-formed XML"},
    {902, "the digest could not be computed (does the document hold a character the ANSI code page lacks?)"},
    {903, "the digest could not be written as base64"},
};

// These two stay out of the table because their messages need text known only at run time.
constexpr long kStepFailed = 909;
constexpr long kNoProvider = 901;

}  // namespace

std::string StatusCodeMessage(long code, const std::string& errorLogLine) {
    const std::string number = std::to_string(code) + ": ";
    if (code == 0) return NoStatusCodeMessage(NoStatusCause::Cancelled);
    if (code == kNoProvider)
        return number + "the cryptographic provider could not open its key store " + cryptapi::KeyStoreDirectory() +
               " (run xmlsign doctor)";
    if (code == kStepFailed)
        return number + "a step inside the signer failed" +
               (errorLogLine.empty() ? std::string(" (the error log has no line)") : "; the error log says: " + errorLogLine);
    // Linear search of the table; the first matching row gives the text.
    for (const Explanation& e : kExplanations)
        if (e.code == code) return number + e.text;
    // Anything else is a Cryptoki return value the control passed through (a vendor value shows
    // as a negative number).
    return number + "the token answered " + CryptokiReturnText(static_cast<std::uint32_t>(code));
}

std::string NoStatusCodeMessage(NoStatusCause cause) {
    // Cancelled breaks out to the return after the switch, and so does any value outside the two
    // enumerators.
    switch (cause) {
        case NoStatusCause::TraceLog:
            return "0: no status code was set: the trace log SignerTrace.txt beside the signer could not be "
                   "written (--trace needs its folder writable)";
        case NoStatusCause::Cancelled:
            break;
    }
    return "0: no status code was set: the key-file dialog was cancelled";
}

}  // namespace xmlsign
