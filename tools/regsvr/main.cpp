// regsvr: registers (or with /u unregisters) the classes of in-process server modules by calling
// their DllRegisterServer (DllUnregisterServer).
//
//   regsvr [/u] MODULE...        regsvr --help | -h | /?        regsvr --version
//
// One line per module on standard output: "MODULE: DllRegisterServer = 0xHHHHHHHH". Someone who
// may not change the machine scope registers (and unregisters) the classes in their own user
// scope, and a line before the modules' says so. A module that does not load or lacks the export
// is reported on standard error; a failed registration also names the registry file it could not
// change and its owner. Exit status 0 when every module succeeded, 1 when any failed, 2 for a
// command line that cannot be used.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/tool_options.h"
#include "platform/com/hresult_text.h"
#include "platform/com/interfaces.h"
#include "platform/loader/loader.h"
#include "platform/registry/registry.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char kUsage[] =
    "usage: regsvr [/u] MODULE...\n"
    "Registers the classes of each module (calls its DllRegisterServer); /u (or -u) unregisters them\n"
    "(DllUnregisterServer). One line per module: \"MODULE: DllRegisterServer = 0xHHHHHHHH\".\n"
    "Exit status: 0 every module succeeded, 1 one failed, 2 a command line that cannot be used.\n"
    "regsvr /? (or --help, -h) shows this text; regsvr --version the version.\n";

// A module file named here is loaded from here, not through the library search.
std::string ModulePath(const std::string& file) {
    std::error_code ec;
    if (file.find('/') == std::string::npos && std::filesystem::exists(file, ec))
        return std::filesystem::absolute(file, ec).string();
    return file;
}

bool Process(const std::string& file, const char* exportName) {
    loader::UniqueModule module(LoadLibraryA(ModulePath(file).c_str()));
    if (!module) {
        std::fprintf(stderr, "%s: cannot load: %s\n", file.c_str(), loader::LastError().c_str());
        return false;
    }
    auto entry = loader::Lookup<PFN_DllRegisterServer>(module.get(), exportName);
    if (entry == nullptr) {
        std::fprintf(stderr, "%s: the module has no %s\n", file.c_str(), exportName);
        return false;
    }
    HRESULT hr;
    try {
        hr = entry();
    } catch (...) {  // an export that lets an exception through
        hr = E_UNEXPECTED;
    }
    std::printf("%s: %s = %s\n", file.c_str(), exportName, com::HexHResult(hr).c_str());
    std::fflush(stdout);
    if (FAILED(hr)) {
        const std::string hive = registry::HiveFileChangedThrough(HKEY_CLASSES_ROOT);
        std::fprintf(stderr, "%s: the classes could not be changed in %s (owned by %s)\n", file.c_str(),
                     hive.c_str(), registry::OwnerName(hive).c_str());
    }
    // The module stays loaded: objects or threads it started may still need its code.
    module.release();
    return SUCCEEDED(hr);
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    std::vector<std::string> modules;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (tool_options::AsksForVersion(a)) return tool_options::PrintVersion("regsvr");
        if (tool_options::AsksForHelp(a)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "/u" || a == "-u" || a == "/U") {
            unregister = true;
        } else if (!a.empty() && (a[0] == '-' || (a[0] == '/' && a.size() == 2))) {
            std::fprintf(stderr, "regsvr: unknown option %s\n", a.c_str());
            return kExitUsage;
        } else {
            modules.push_back(a);
        }
    }
    if (modules.empty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    if (!registry::CanChangeMachineScope() && !registry::ScopesShareOneFolder()) {
        const std::string machine = registry::PrefixDirectory();
        std::printf("regsvr: the machine scope %s belongs to %s: %s for you only, in %s\n", machine.c_str(),
                    registry::OwnerName(machine).c_str(),
                    unregister ? "unregistering" : "registering", registry::UserHiveFilePath().c_str());
    }
    bool ok = true;
    for (const std::string& m : modules) ok = Process(m, exportName) && ok;
    return ok ? 0 : kExitFailed;
}
