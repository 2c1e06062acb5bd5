// Usage lines and --help texts.
#include <cstdio>
#include <string>

#include "tools/xmlsign/exit_codes.h"
#include "tools/xmlsign/subcommands.h"

namespace xmlsign {

namespace {

// Printed for the program as a whole, and by HelpText for any subcommand name it does not know.
// For such a name, UsageError shows only its first line, the sign usage.
constexpr const char kProgramHelp[] =
    "usage: xmlsign sign [--keystore NAME | --key-file PATH] [ANSWER] [--trace] [-q] [-o OUT] [FILE|-]\n"
    "       xmlsign verify [--trusted CAFILE | --any-signer] [--at TIME] [--codepage N] [-q] [FILE|-]\n"
    "       xmlsign doctor [--json]\n"
    "\n"
    "Signs XML documents, checks signed ones (XMLDigitalSignature wrappers) and the setup that signs.\n"
    "  sign     sign a document with the smart card or a key file\n"
    "  verify   check a signed document and its signer's certificate\n"
    "  doctor   find out whether signing with the smart card can work here, and why not\n"
    "\n"
    "'xmlsign SUBCOMMAND --help' tells more; 'xmlsign --version' the version. Files are read and\n"
    "written as UTF-8. A value may follow its option as the next word or joined: --at=2030-01-31, -oOUT.\n"
    "Exit status: 0 success, 1 failure (see each subcommand), 2 a command line that cannot be used.\n";

// Its first line is repeated in kProgramHelp, so a change to the verify usage has to be made in
// both.
constexpr const char kVerifyHelp[] =
    "usage: xmlsign verify [--trusted CAFILE | --any-signer] [--at TIME] [--codepage N] [-q] [FILE|-]\n"
    "\n"
    "Checks a signed document (standard input when FILE is - or missing), in this order: the\n"
    "wrapper in the signer's layout (one Signature with exactly the elements and attributes the\n"
    "signer writes; no comment, processing instruction, CDATA section, document type, entity\n"
    "reference or text between them), the algorithms (RSA-SHA1, SHA-1), that the Reference URI names\n"
    "the Id of the document's root element, the digest of the document (CR LF pairs removed, bytes\n"
    "of the ANSI code page, SHA-1), that the document as received reads as the document that was\n"
    "digested, the signature over SignedInfo exactly as it stands with the key of X509Certificate,\n"
    "and the certificate: its validity at TIME, its own signature when it names itself as issuer, a\n"
    "key usage that allows signing, and its chain to a trust anchor. No signer is trusted by\n"
    "default: the anchors are the system's trust store unless --trusted names others. Prints the\n"
    "signer's subject, issuer, serial and validity, then \"valid\" or \"not valid: \" and the first\n"
    "check that failed.\n"
    "\n"
    "  --trusted CAFILE  the trust anchors (PEM): the CA that issued the signer's certificate, or the\n"
    "                    signer's own certificate\n"
    "  --any-signer      check everything but the chain, and print \"valid signature by an UNCHECKED\n"
    "                    signer\": nothing vouches for who holds the signing key\n"
    "  --at TIME         check validity at TIME instead of now: 2030-01-31, 2030-01-31T12:00:00Z\n"
    "                    (UTC) or @SECONDS since 1970\n"
    "  --codepage N      the ANSI code page of the signing machine (default: CHEQUESIGN_CODEPAGE,\n"
    "                    else 1252)\n"
    "  -q, --quiet       no progress lines (shown on a terminal for inputs over 10 MB)\n"
    "\n"
    "Exit status: 0 valid; 1 not valid, or FILE cannot be read; 2 a command line that cannot be used.\n";

// As with verify, the usage line also appears in kProgramHelp; the exit statuses named at the end
// are kExitOk, kExitFailed and kExitUsage (0, 1, 2).
constexpr const char kSignHelp[] =
    "usage: xmlsign sign [--keystore NAME | --key-file PATH] [ANSWER] [--trace] [-q] [-o OUT] [FILE|-]\n"
    "\n"
    "Signs the document in FILE (standard input when FILE is - or missing) through the component\n"
    "signer.clsXMLsigning, found through the registry like any host finds it, and writes the\n"
    "signed document to OUT or standard output. OUT is written whole or not at all: a failure\n"
    "leaves it as it was. The smart card asks for its PIN, a key file for its path and password,\n"
    "in the UI that CHEQUESIGN_UI chooses. Before anything is asked, a folder OUT cannot be written\n"
    "in, a key file that cannot be read, and a UI that cannot show anything (no terminal, no\n"
    "display) are reported. On failure it prints the status code with what it means.\n"
    "\n"
    "  --keystore NAME  SMARTCARD (the default) signs with the smart card; any other name with a\n"
    "                   key file (PKCS#12), which must hold an RSA key and its certificate\n"
    "  --key-file PATH  sign with this key file: the unlock dialog opens with it chosen\n"
    "  --trace          switch the signer's trace log (SignerTrace.txt beside it) on\n"
    "  -q, --quiet      no progress lines (shown on a terminal for inputs over 10 MB)\n"
    "  -o OUT           write the signed document to OUT\n"
    "\n"
    "ANSWER, to sign without a person (the dialogs are still shown, and answered with this):\n"
    "  --pin-fd N             the smart card's PIN is the first line read from descriptor N\n"
    "  --pin-file FILE        ... from FILE, which only you may read (chmod 600)\n"
    "  --password-fd N        the key file's password (with --key-file), from descriptor N\n"
    "  --password-file FILE   ... from FILE, which only you may read (chmod 600)\n"
    "A PIN or password is never taken from the command line and never written anywhere.\n"
    "\n"
    "Exit status: 0 signed; 1 not signed (the message gives the status code and its meaning), or a\n"
    "file cannot be read or written; 2 a command line that cannot be used.\n";

// Lists the checks in the order the doctor reports them, including the Cryptoki ones:
// SigningComponent, the module's C_GetInfo, each slot and token, CKM_SHA1_RSA_PKCS and the
// certificates readable before login.
constexpr const char kDoctorHelp[] =
    "usage: xmlsign doctor [--json]\n"
    "\n"
    "Reports, one line per check (OK, WARN or FAIL), without asking for a PIN: the registry prefix;\n"
    "the classes signing needs (the Signing control, Base64Lib, the DOM, the signer; the key-file\n"
    "signer and the Open-file dialog, which only key files need, warn) and whether each is\n"
    "registered with a module file that exists and loads; the\n"
    "SigningComponent value and the Cryptoki module it names (C_GetInfo); each slot and token\n"
    "with its state and PIN flags; whether the token offers CKM_SHA1_RSA_PKCS; and the\n"
    "certificates readable before login, with their expiry.\n"
    "\n"
    "  --json   the same findings as JSON: {\"ok\": ..., \"checks\": [{\"level\", \"topic\", \"text\"}]}\n"
    "\n"
    "Exit status: 0 signing with the smart card can work (no FAIL line); 1 it cannot;\n"
    "2 a command line that cannot be used.\n";

}  // namespace

// Matching is exact and case-sensitive; an empty or unknown name, such as "Sign", gets the program
// help.
const char* HelpText(const std::string& subcommand) {
    if (subcommand == "sign") return kSignHelp;
    if (subcommand == "verify") return kVerifyHelp;
    if (subcommand == "doctor") return kDoctorHelp;
    return kProgramHelp;
}

// Prints the message and the matching usage line to standard error, and returns kExitUsage (2) for
// the caller to exit with.
int UsageError(const std::string& subcommand, const std::string& message) {
    std::fprintf(stderr, "xmlsign: %s\n", message.c_str());
    // Copied into a std::string so that substr can cut it.
    const std::string help = HelpText(subcommand);
    // find('\n') + 1 keeps the first line with its newline; for "sign" that is the single "usage:
    // xmlsign sign ..." line.
    std::fprintf(stderr, "%s", help.substr(0, help.find('\n') + 1).c_str());
    return kExitUsage;
}

}  // namespace xmlsign
