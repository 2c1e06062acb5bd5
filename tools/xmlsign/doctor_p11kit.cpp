// xmlsign doctor: the modules p11-kit knows, and the command that points SigningComponent at
// p11-kit's proxy (every token the desktop has configured) or at one of the modules alone.
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/helpers.h"
#include "platform/registry/registry.h"
#include "tools/xmlsign/doctor_checks.h"
#include "tools/xmlsign/p11kit_config.h"

namespace xmlsign {

namespace {

constexpr const char* kTopicP11KitProxy = "p11-kit";
constexpr const char* kTopicP11KitModule = "p11-kit module";

bool InstalledFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The command that makes the control load this module; run by root when the machine's registry
// is not this user's to change.
std::string PointCommand(const std::string& module) {
    std::string prefix;
    const bool writable = registry::TrustedPrefixDirectory(&prefix) == ERROR_SUCCESS && ::access(prefix.c_str(), W_OK) == 0;
    const bool plain = module.find_first_of(" \t\"'\\$`") == std::string::npos;
    return std::string(writable ? "" : "sudo ") +
           "reg add \"HKLM\\SOFTWARE\\OVREL\\SIGN\" /v SigningComponent /t REG_SZ /d " +
           (plain ? module : "\"" + module + "\"") + " /f";
}

// What the line says after the module: already in use, or how to use it.
std::string UseText(const std::optional<std::string>& current, const std::string& module, const char* purpose) {
    if (current && *current == module) return "SigningComponent names it";
    return std::string(purpose) + ": " + PointCommand(module);
}

void ReportProxy(DoctorReport& report, const std::vector<P11KitModule>& modules,
                 const std::optional<std::string>& current) {
    const std::string proxy = P11KitProxyPath();
    if (!InstalledFile(proxy))
        return report.Ok(kTopicP11KitProxy, "the proxy " + proxy +
                                          " is not installed; to reach every token the desktop knows: "
                                          "apt-get install p11-kit-modules");
    std::string reached;
    for (const P11KitModule& m : modules)
        if (m.enabled && m.throughProxy) reached += (reached.empty() ? "" : ", ") + m.name;
    report.Ok(kTopicP11KitProxy, proxy + " reaches " + (reached.empty() ? "no module" : reached) + "; " +
                               UseText(current, proxy, "to sign with any of their tokens"));
}

void ReportModule(DoctorReport& report, const P11KitModule& m, const std::optional<std::string>& current) {
    std::string text = m.name + ", " + m.path + " (" + m.configFile + ")";
    if (!m.enabled) return report.Ok(kTopicP11KitModule, text + ", switched off with \"enable: no\"");
    if (!m.throughProxy) text += ", not through the proxy";
    if (m.trustPolicy) return report.Ok(kTopicP11KitModule, text + ", trust anchors only, no keys to sign with");
    if (!InstalledFile(m.path)) return report.Ok(kTopicP11KitModule, text + ", its file is not installed");
    report.Ok(kTopicP11KitModule, text + "; " + UseText(current, m.path, "to sign with it alone"));
}

}  // namespace

std::string ChooseModuleCommand() {
    const std::string proxy = P11KitProxyPath();
    if (InstalledFile(proxy)) return "to sign with any token p11-kit knows: " + PointCommand(proxy);
    return "to name the module: " + PointCommand("MODULE");
}

void CheckP11Kit(DoctorReport& report) {
    const std::optional<std::string> current =
        registry::ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\OVREL\\SIGN", "SigningComponent");
    const std::vector<P11KitModule> modules = ReadP11KitModules(P11KitConfigFolders());
    ReportProxy(report, modules, current);
    for (const P11KitModule& m : modules) ReportModule(report, m, current);
}

}  // namespace xmlsign
