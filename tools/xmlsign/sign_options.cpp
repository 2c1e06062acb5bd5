/*
 * Parses the sign subcommand's arguments into SignOptions. It returns 0, or the result of
 * UsageError at the first problem found. Steps run in a fixed order: the generic parse, the single
 * FILE operand, -o, the flags, the key file and the key store default, then both secret sources.
 * The contradictions between the chosen options are checked last, because that check reads every
 * field set before it.
 */
#include "tools/xmlsign/sign_options.h"

#include <strings.h>

#include "tools/xmlsign/command_line.h"
#include "tools/xmlsign/subcommands.h"

namespace xmlsign {

namespace {

// Passes "sign" so the usage error is reported for this subcommand.
int Usage(const std::string& message) { return UsageError("sign", message); }

// The one source named for a secret, or a message when both forms are given.
std::string TakeSource(const ParsedArgs& parsed, const std::string& what, SecretSource* source) {
    // For what "pin" these are "--pin-fd" and "--pin-file".
    const std::string fd = "--" + what + "-fd", file = "--" + what + "-file";
    if (parsed.Has(fd) && parsed.Has(file)) return "give " + fd + " or " + file + ", not both";
    // At most one of these two assignments can run, since giving both returned above.
    if (parsed.Has(fd)) *source = {fd, parsed.Get(fd)};
    if (parsed.Has(file)) *source = {file, parsed.Get(file)};
    // The descriptor must be one to nine digits. "3" passes, "-1" and "3a" fail, and the largest
    // value allowed, 999999999, fits in an int.
    if (source->fromFd() && (source->value.empty() || source->value.size() > 9 ||
                             source->value.find_first_not_of("0123456789") != std::string::npos))
        return fd + " needs a descriptor number, such as 3 (with 3<FILE in the shell)";
    // A descriptor form with an empty value already failed above, so an empty value reaching here
    // comes from the file form.
    if (source->given() && source->value.empty()) return file + " needs a file name";
    return "";
}

// The combinations that cannot work, before anything is read or shown.
std::string Contradiction(const SignOptions& o, bool keyStoreGiven) {
    // keyStoreGiven is needed because keyStore defaults to "FILE" whenever --key-file is given, so
    // only an explicit --keystore naming the smart card conflicts.
    if (!o.keyFile.empty() && keyStoreGiven && o.smartCard())
        return "--key-file names a key file, but --keystore SMARTCARD signs with the smart card";
    if (o.pin.given() && !o.smartCard()) return o.pin.option + " answers the smart card's PIN, but a key file signs";
    if (o.password.given() && o.keyFile.empty())
        return o.password.option + " needs --key-file: the unlock dialog asks for the file too";
    // Descriptor 0 is standard input, which holds the document when FILE is "-".
    for (const SecretSource* s : {&o.pin, &o.password})
        if (s->fromFd() && s->value == "0" && o.file == "-")
            return s->option + " 0 reads standard input, which holds the document; give FILE or another descriptor";
    return "";
}

}  // namespace

// Compared case-insensitively, so the key store name chooses the smart card in upper or lower
// case.
bool SignOptions::smartCard() const { return strcasecmp(keyStore.c_str(), kSmartCard) == 0; }

int ParseSignOptions(const std::vector<std::string>& args, SignOptions* o) {
    ParsedArgs parsed;
    std::string error;
    // Options in the first list are read with Get for their values, and those in the second only
    // with Has.
    if (!ParseArgs(args, {"--keystore", "-o", "--key-file", "--pin-fd", "--pin-file", "--password-fd", "--password-file"},
                   {"--trace", "-q", "--quiet"}, &parsed, &error))
        return Usage(error);
    // More than one operand is refused; with none, o->file keeps its default.
    if (parsed.operands.size() > 1) return Usage("give one FILE");
    o->out = parsed.Get("-o");
    // Present but empty: "-o" given with an empty value.
    if (parsed.Has("-o") && o->out.empty()) return Usage("-o needs a file name");
    if (!parsed.operands.empty()) o->file = parsed.operands[0];
    o->trace = parsed.Has("--trace");
    o->quiet = parsed.Has("-q") || parsed.Has("--quiet");
    o->keyFile = parsed.Get("--key-file");
    if (parsed.Has("--key-file") && o->keyFile.empty()) return Usage("--key-file needs a file name");
    if (o->keyFile.find('\n') != std::string::npos) return Usage("--key-file names a file with a line break");
    // A key file named is a key file to sign with; any key store but SMARTCARD says so.
    o->keyStore = parsed.Get("--keystore", o->keyFile.empty() ? kSmartCard : "FILE");
    // Both secret sources are taken before Contradiction runs, because it tests o->pin and
    // o->password.
    if (!(error = TakeSource(parsed, "pin", &o->pin)).empty()) return Usage(error);
    if (!(error = TakeSource(parsed, "password", &o->password)).empty()) return Usage(error);
    if (!(error = Contradiction(*o, parsed.Has("--keystore"))).empty()) return Usage(error);
    return 0;
}

}  // namespace xmlsign
