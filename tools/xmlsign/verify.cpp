// xmlsign verify: the command line around the checks of a signed document (verification.h).
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "platform/text/codepage.h"
#include "tools/xmlsign/command_line.h"
#include "tools/xmlsign/exit_codes.h"
#include "tools/xmlsign/progress.h"
#include "tools/xmlsign/subcommands.h"
#include "tools/xmlsign/text_files.h"
#include "tools/xmlsign/time_text.h"
#include "tools/xmlsign/verification.h"

namespace xmlsign {

namespace {

constexpr const char kUncheckedSigner[] = "valid signature by an UNCHECKED signer";

// Prints the learnt lines even for a document that is not valid, then one line with the outcome.
void PrintVerdict(const Verdict& verdict) {
    // Each label, with its colon, is padded to 9 columns, so "signer:" becomes "signer:  " and the
    // values line up under "validity:".
    for (const auto& [label, value] : verdict.lines) std::printf("%-9s %s\n", (label + ":").c_str(), value.c_str());
    if (!verdict.reason.empty()) std::printf("not valid: %s\n", verdict.reason.c_str());
    else std::printf("%s\n", verdict.uncheckedSigner ? kUncheckedSigner : "valid");
}

}  // namespace

int RunVerify(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    std::string error;
    if (!ParseArgs(args, {"--trusted", "--at", "--codepage"}, {"--any-signer", "-q", "--quiet"}, &parsed, &error))
        return UsageError("verify", error);
    if (parsed.operands.size() > 1) return UsageError("verify", "give one FILE");
    // With no operand, the document is read from standard input.
    const std::string file = parsed.operands.empty() ? "-" : parsed.operands[0];
    VerifyOptions o;
    o.trusted = parsed.Get("--trusted");
    o.anySigner = parsed.Has("--any-signer");
    if (o.anySigner && parsed.Has("--trusted")) return UsageError("verify", "give --trusted or --any-signer, not both");
    // Has without a value means --trusted was given an empty value.
    if (parsed.Has("--trusted") && o.trusted.empty()) return UsageError("verify", "--trusted needs a file");
    // Certificates are judged at the current time unless --at names another.
    o.at = std::time(nullptr);
    if (parsed.Has("--at")) {
        std::optional<std::time_t> at = ParseTime(parsed.Get("--at"));
        if (!at) return UsageError("verify", "--at needs a time such as 2030-01-31 or 2030-01-31T12:00:00Z");
        o.at = *at;
    }
    if (parsed.Has("--codepage")) {
        const std::string cp = parsed.Get("--codepage");
        // The emptiness, digits-only and five-digit tests come before stoul, so stoul neither
        // throws nor overflows; a number SetACP refuses ends the run here too.
        if (cp.empty() || cp.find_first_not_of("0123456789") != std::string::npos || cp.size() > 5 ||
            !SetACP(static_cast<UINT>(std::stoul(cp))))
            return UsageError("verify", "unknown code page " + cp);
    }

    std::optional<std::u16string> wrapper = ReadText(file, &error);
    if (!wrapper) {
        std::fprintf(stderr, "xmlsign: %s\n", error.c_str());
        // A file that cannot be read is a failed run, not a usage error.
        return kExitFailed;
    }
    // Built after reading, because it reports the size that was read.
    const Progress progress(parsed.Has("-q") || parsed.Has("--quiet"), wrapper->size());
    progress.Stage("read " + progress.Size() + " from " + DisplayName(file));
    // Captured by reference; progress lives until RunVerify returns, which is after
    // VerifySignedDocument is done.
    o.onStage = [&progress](const std::string& what) { progress.Stage(what); };
    const Verdict verdict = VerifySignedDocument(*wrapper, o);
    // The reason is said once, in the report: a terminal shows standard output and error together.
    PrintVerdict(verdict);
    std::fflush(stdout);
    // Only an empty reason succeeds, so a valid signature by an unchecked signer still exits with
    // kExitOk.
    return verdict.reason.empty() ? kExitOk : kExitFailed;
}

}  // namespace xmlsign
