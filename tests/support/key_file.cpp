/*
 * Runs openssl twice through the shell, first for the key and certificate and then for a PKCS#12
 * file packing both, so the order matters.
 */
#include "tests/support/key_file.h"

#include "tests/support/run_command.h"

namespace testing_support {

void MakeKeyFile(const std::string& base, const std::string& commonName, const std::string& password) {
    const std::string b = ShellQuote(base);
    // -nodes leaves the key unencrypted for the export.
    RunOrThrow("openssl req -x509 -newkey rsa:2048 -nodes -days 365 -keyout " + b + ".key -out " + b +
               ".pem -subj " + ShellQuote("/CN=" + commonName) + " 2>/dev/null");
    RunOrThrow("openssl pkcs12 -export -inkey " + b + ".key -in " + b + ".pem -out " + b +
               ".p12 -passout pass:" + ShellQuote(password));
}

}  // namespace testing_support
