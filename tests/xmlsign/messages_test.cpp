// The words xmlsign sign gives a status code: the component's and the control's own codes, and
// every other value as the Cryptoki return it is, by name in hex.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry/registry.h"
#include "tests/support/temp_dir.h"
#include "tools/xmlsign/ckr_names.h"
#include "tools/xmlsign/sign_messages.h"

namespace {

TEST(XmlsignMessages, StatusCodesInWords) {
    struct Case {
        long code;
        const char* logLine;
        const char* message;
    } cases[] = {
        {164, "", "164: the PIN is locked; ask for it to be unlocked"},
        {418, "", "418: the token has no private key that may sign"},
        {421, "", "421: the SigningComponent value, the name of the Cryptoki module, could not be read (run xmlsign doctor)"},
        {444, "", "444: cancelled by the user, or no token"},
        {900, "", "900: the document is not well-formed XML"},
        {909, "\"09/Dec/2003 17:05:09 909   Class not registered\"",
         "909: a step inside the signer failed; the error log says: \"09/Dec/2003 17:05:09 909   Class not registered\""},
        {909, "", "909: a step inside the signer failed (the error log has no line)"},
        {224, "", "224: the token answered CKR_TOKEN_NOT_PRESENT (0x000000E0)"},
        {0x191, "", "401: the token answered CKR_CRYPTOKI_ALREADY_INITIALIZED (0x00000191)"},
        // A vendor value comes through the control's decimal text as a negative number.
        {-2147483647, "", "-2147483647: the token answered vendor-defined (0x80000001)"},
        {0x123, "", "291: the token answered 0x00000123"},
    };
    for (const Case& c : cases) EXPECT_EQ(xmlsign::StatusCodeMessage(c.code, c.logLine), c.message);
}

// 901 names the key store that could not be opened: the user's own.
TEST(XmlsignMessages, NoProviderNamesTheKeyStore) {
    testing_support::TempDir user;
    testing_support::ScopedEnv userEnv(registry::kUserScopeVariable, user.str());
    EXPECT_EQ(xmlsign::StatusCodeMessage(901, ""),
              "901: the cryptographic provider could not open its key store " + user.str() + "/keys (run xmlsign doctor)");
}

}  // namespace
