// xmlsign: the command line people use around the signer component.
//
//   xmlsign sign [--keystore NAME] [--trace] [-o OUT] [FILE|-]
//   xmlsign verify [--trusted CAFILE | --any-signer] [--at TIME] [--codepage N] [FILE|-]
//   xmlsign doctor [--json]
//
// "xmlsign --help" and "xmlsign SUBCOMMAND --help" describe each, with the exit codes.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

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

bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--") return false;
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with EFBIG instead of killing the program part way
    // through a file, so the failure is reported and nothing is left half-written.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (args.empty()) return xmlsign::UsageError("", "no subcommand given");
        const std::string name = args[0];
        if (name == "--help" || name == "-h" || name == "help") {
            std::printf("%s", xmlsign::HelpText(args.size() > 1 ? args[1] : ""));
            return xmlsign::kExitOk;
        }
        Runner run = RunnerOf(name);
        if (run == nullptr) return xmlsign::UsageError("", "unknown subcommand " + name);
        args.erase(args.begin());
        if (AsksForHelp(args)) {
            std::printf("%s", xmlsign::HelpText(name));
            return xmlsign::kExitOk;
        }
        return run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xmlsign: %s\n", e.what());
        return xmlsign::kExitFailed;
    }
}
