#include "tests/keyfilesigner/key_files.h"

#include <memory>

#include "tests/keyfilesigner/keytool_style.h"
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
        MakeOtherKinds(d, pass);
        // As keytool writes a key store: an EC entry first, then the RSA key with its certificate.
        const std::string folder = dir_.str() + "/";
        WriteKeytoolStyleFile(folder + "ec-then-rsa.p12", kPassword,
                              {{folder + "ec.key", folder + "ec.pem"}, {folder + "key.pem", folder + "cert.pem"}});
        // An RSA key whose certificate is missing, before the one that has it.
        RunOrThrow("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out " + d + "lone.key");
        WriteKeytoolStyleFile(folder + "lone-then-rsa.p12", kPassword,
                              {{folder + "lone.key", ""}, {folder + "key.pem", folder + "cert.pem"}});
        WriteKeytoolStyleFile(folder + "lone-rsa.p12", kPassword, {{folder + "lone.key", ""}});
        WriteKeytoolStyleFile(folder + "ec-and-dsa.p12", kPassword,
                              {{folder + "ec.key", folder + "ec.pem"}, {folder + "dsa.key", folder + "dsa.pem"}});
        testing_support::WriteFile(dir_.path() / "notpkcs12.p12", "-----BEGIN NOTHING-----\nhello\n");
    }
    const std::string& str() const { return path_; }

private:
    // Key files whose only key is not an RSA key, one per kind.
    void MakeOtherKinds(const std::string& d, const std::string& pass) {
        RunOrThrow("openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 -out " + d + "dsa.param");
        const struct {
            const char* name;
            std::string newKey;
        } kinds[] = {
            {"dsa", "dsa:" + d + "dsa.param"},
            {"ed25519", "ed25519"},
            {"rsapss", "rsa-pss -pkeyopt rsa_keygen_bits:1024"},
        };
        for (const auto& k : kinds) {
            const std::string base = d + k.name;
            RunOrThrow("openssl req -x509 -newkey " + k.newKey + " -nodes -keyout " + base + ".key -out " + base +
                       ".pem -subj /CN=" + k.name + " -days 2");
            RunOrThrow("openssl pkcs12 -export -out " + base + ".p12 -inkey " + base + ".key -in " + base + ".pem" + pass);
        }
    }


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
