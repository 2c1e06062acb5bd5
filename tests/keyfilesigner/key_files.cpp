#include "tests/keyfilesigner/key_files.h"

#include <memory>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace keyfile_test {
namespace {

using testing_support::RunOrThrow;
using testing_support::ShellQuote;

// Made once; the folder goes when the program ends.
class Files {
public:
    Files() {
        const std::string d = ShellQuote(dir_.str()) + "/";
        RunOrThrow("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "key.pem -out " + d +
                   "cert.pem -subj /CN=Cheque\\ Test -days 2");
        RunOrThrow("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + d +
                   "ec.key -out " + d + "ec.pem -subj /CN=EC -days 2");
        const std::string pair = " -inkey " + d + "key.pem -in " + d + "cert.pem";
        const std::string pass = std::string(" -passout pass:") + kPassword;
        auto exportTo = [&](const std::string& name, const std::string& options) {
            RunOrThrow("openssl pkcs12 -export -out " + d + name + options);
        };
        exportTo("current.p12", pair + pass);  // AES-256-CBC, PBKDF2, SHA-256 MAC
        exportTo("des3.p12", pair + pass + " -certpbe PBE-SHA1-3DES -keypbe PBE-SHA1-3DES -macalg sha1");
        exportTo("legacy.p12", pair + pass + " -legacy");  // RC2-40 certificates, 3DES key, SHA-1 MAC
        exportTo("rc2.p12", pair + pass + " -legacy -certpbe PBE-SHA1-RC2-40 -keypbe PBE-SHA1-RC2-40");
        exportTo("nonascii.p12", pair + " -passout pass:" + ShellQuote("Zo\xC3\xAB \xE2\x82\xAC"));
        // What OpenSSL before 1.1 made of the UTF-8 password "Zoë": every byte one character.
        exportTo("oldutf8.p12", pair + " -passout pass:" + ShellQuote("Zo\xC3\x83\xC2\xAB"));
        exportTo("empty.p12", pair + " -passout pass:");
        exportTo("nomac.p12", pair + pass + " -nomac");
        exportTo("plain.p12", pair + pass + " -keypbe NONE -certpbe NONE");  // only the MAC uses the password
        exportTo("certonly.p12", " -nokeys -in " + d + "cert.pem" + pass);
        exportTo("ec.p12", " -inkey " + d + "ec.key -in " + d + "ec.pem" + pass);
        testing_support::WriteFile(dir_.path() / "notpkcs12.p12", "-----BEGIN NOTHING-----\nhello\n");
    }
    const std::string& str() const { return path_; }

private:
    testing_support::TempDir dir_;
    std::string path_ = dir_.str();
};

Files& Instance() {
    static Files files;
    return files;
}

}  // namespace

const std::string& KeyFileFolder() { return Instance().str(); }
std::string KeyFile(const std::string& name) { return KeyFileFolder() + "/" + name; }

}  // namespace keyfile_test
