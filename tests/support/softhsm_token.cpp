/*
 * Builds a SoftHSM2 token in a fresh directory. The initialiser points SOFTHSM2_CONF at the
 * configuration the body writes next, before any softhsm2-util call reads it. dir_ is declared
 * before conf_, so the directory's path exists when conf_ is made.
 */
#include "tests/support/softhsm_token.h"

#include <filesystem>

namespace testing_support {

SoftHsmToken::SoftHsmToken(bool withKey, int certificateDays, const std::string& userPin)
    : conf_("SOFTHSM2_CONF", dir_.str() + "/softhsm2.conf") {
    std::filesystem::create_directories(dir_.path() / "tokens");
    WriteFile(dir_.path() / "softhsm2.conf", "directories.tokendir = " + dir_.str() +
                                                 "/tokens\nobjectstore.backend = file\nlog.level = ERROR\n");
    std::string d = dir_.str();
    RunOrThrow("softhsm2-util --init-token --free --label chequesign-test --pin " + ShellQuote(userPin) +
               " --so-pin " + kSoPin);
    // Without a key the token is left initialised but empty.
    if (!withKey) return;
    RunOrThrow("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "/key.pem -out " + d +
               "/cert.pem -days " + std::to_string(certificateDays) + " -subj /CN=chequesign-test");
    RunOrThrow("openssl x509 -in " + d + "/cert.pem -outform DER -out " + d + "/cert.der");
    RunOrThrow("openssl pkey -in " + d + "/key.pem -pubout -out " + d + "/pub.pem");
    RunOrThrow("softhsm2-util --import " + d + "/key.pem --token chequesign-test --label key --id 01 --pin " +
               ShellQuote(userPin));
    // The certificate goes on through pkcs11-tool, after a login with the user PIN, under the same
    // id 01 as the key imported above.
    RunOrThrow(std::string("pkcs11-tool --module ") + kSoftHsmModule + " --token-label chequesign-test --login --pin " +
               ShellQuote(userPin) + " --write-object " + d + "/cert.der --type cert --id 01 --label cert");
}

}  // namespace testing_support
