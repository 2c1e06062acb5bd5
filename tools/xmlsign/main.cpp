// xmlsign: the command line people use around the signer component.
//
//   xmlsign sign [--keystore NAME | --key-file PATH] [ANSWER] [--trace] [-q] [-o OUT] [FILE|-]
//   xmlsign verify [--trusted CAFILE | --any-signer] [--at TIME] [--codepage N] [-q] [FILE|-]
//   xmlsign doctor [--json]
//
// "xmlsign --help" and "xmlsign SUBCOMMAND --help" describe each, with the exit codes;
// "xmlsign --version" names the version.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/tool_options.h"
#include "tools/xmlsign/exit_codes.h"
#include "tools/xmlsign/subcommands.h"

namespace {

using Runner = int (*)(const std::vector<std::string>&);

Runner RunnerOf(const std::string& name) {
    if (name == "sign") return xmlsign::RunSign;
    if (name == "verify") return xmlsign::RunVerify;
    if (name == "doctor") return xmlsign::RunDoctor;
    return nullptr;
}

// The first of --help, -h or --version before "--", or "".
std::string AskedFor(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--") return "";
        if (a == "--help" || a == "-h" || tool_options::AsksForVersion(a)) return a;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with EFBIG instead of killing the program part way
    // through a file, so the failure is reported and nothing is left half-written.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (args.empty()) {
            // Someone trying the program out: the whole usage, not only its first line.
            std::fprintf(stderr, "%s", xmlsign::HelpText(""));
            return xmlsign::kExitUsage;
        }
        const std::string name = args[0];
        if (tool_options::AsksForVersion(name)) return tool_options::PrintVersion("xmlsign");
        if (tool_options::AsksForHelp(name) || name == "help") {
            std::printf("%s", xmlsign::HelpText(args.size() > 1 ? args[1] : ""));
            return xmlsign::kExitOk;
        }
        Runner run = RunnerOf(name);
        if (run == nullptr) return xmlsign::UsageError("", "unknown subcommand " + name);
        args.erase(args.begin());
        const std::string asked = AskedFor(args);
        if (tool_options::AsksForVersion(asked)) return tool_options::PrintVersion("xmlsign");
        if (!asked.empty()) {
            std::printf("%s", xmlsign::HelpText(name));
            return xmlsign::kExitOk;
        }
        return run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xmlsign: %s\n", e.what());
        return xmlsign::kExitFailed;
    }
}
