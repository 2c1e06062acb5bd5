/*
 * Reads p11-kit module configuration from the given folders in order and merges it per module
 * name. In each folder, the regular files ending in ".module" are read in sorted path order as
 * "key: value" settings. Each key in a later file overrides the same key from an earlier file, and
 * keys it does not set are kept. After all folders are read, each name whose merged "module"
 * setting is non-empty becomes one P11KitModule, in name order. Its path, enabled, trust-policy
 * and proxy flags are derived from the merged settings.
 */
#include "tools/xmlsign/p11kit_config.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

namespace xmlsign {

namespace {

constexpr const char* kProxyName = "p11-kit-proxy";
constexpr std::string_view kSuffix = ".module";

// Strips spaces, tabs and carriage returns from both ends, so " a b\r" gives "a b"; an all-blank
// text gives "".
std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// Whether a comma-separated list of program names holds the proxy.
bool NamesProxy(const std::string& list) {
    // Each comma-separated item is trimmed and compared in turn. When no comma is left,
    // substr(start, npos - start) takes the rest of the list. For example, "p11-kit-proxy, other"
    // matches on its first item. An empty list is a single empty item, so it gives false.
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        if (TrimBlanks(std::string_view(list).substr(start, comma - start)) == kProxyName) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

// "key: value" lines; '#' starts a comment line. A later line overrides an earlier one.
void ReadSettings(const std::filesystem::path& file, std::map<std::string, std::string>* settings) {
    // A file that cannot be opened yields no lines and adds no settings.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::string trimmed = TrimBlanks(line);
        const size_t colon = trimmed.find(':');
        // Only the first colon splits, so "module: /a:b" gives key "module" and value "/a:b".
        if (trimmed.empty() || trimmed[0] == '#' || colon == std::string::npos) continue;
        (*settings)[TrimBlanks(std::string_view(trimmed).substr(0, colon))] = TrimBlanks(std::string_view(trimmed).substr(colon + 1));
    }
}

}  // namespace

std::string P11KitProxyPath() { return std::string(CS_SYSTEM_LIBDIR) + "/p11-kit-proxy.so"; }
std::string P11KitModuleFolder() { return std::string(CS_SYSTEM_LIBDIR) + "/pkcs11"; }

std::vector<std::string> P11KitConfigFolders() {
    std::vector<std::string> folders{"/usr/share/p11-kit/modules", "/etc/pkcs11/modules"};
    // An unset or empty HOME leaves out the user's folder.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folders.push_back(std::string(home) + "/.config/pkcs11/modules");
    return folders;
}

std::vector<P11KitModule> ReadP11KitModules(const std::vector<std::string>& folders) {
    struct Merged {
        std::map<std::string, std::string> settings;
        std::string moduleFile;  // the file that set "module"
    };
    std::map<std::string, Merged> byName;
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        // The error_code overload makes a missing or unreadable folder yield no entries instead of
        // throwing; the name is tested before the file type.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().filename().string().ends_with(kSuffix) && entry.is_regular_file(ec))
                files.push_back(entry.path());
        // Directory order is unspecified; sorting makes the override order within one folder
        // fixed.
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files) {
            std::string name = file.filename().string();
            name.resize(name.size() - kSuffix.size());
            std::map<std::string, std::string> own;
            ReadSettings(file, &own);
            Merged& merged = byName[name];
            // Kept only for the file that set "module", so configFile still names it when later
            // files change only other keys.
            if (own.count("module") != 0) merged.moduleFile = file.string();
            for (auto& [key, value] : own) merged.settings[key] = std::move(value);
        }
    }
    std::vector<P11KitModule> modules;
    for (auto& [name, merged] : byName) {
        std::map<std::string, std::string>& s = merged.settings;
        // Names that only ever received options, with no module path from any file, are dropped.
        if (s["module"].empty()) continue;  // options for a module configured nowhere
        P11KitModule m;
        m.name = name;
        // A value without '/' is a bare name, so "foo.so" becomes P11KitModuleFolder() +
        // "/foo.so"; any value with a slash, even a relative one, is kept as it is.
        m.path = s["module"].find('/') == std::string::npos ? P11KitModuleFolder() + "/" + s["module"] : s["module"];
        m.configFile = merged.moduleFile;
        // The match is exact and case-sensitive: only "no" or "false" disable a module, so "No" or
        // an absent key leaves it enabled.
        m.enabled = s["enable"] != "no" && s["enable"] != "false";
        m.trustPolicy = s["trust-policy"] == "yes" || s["trust-policy"] == "true";
        // A non-empty enable-in keeps the module in the proxy only when it names the proxy.
        // Disable-in is tested afterwards, so it wins when both name the proxy.
        if (!s["enable-in"].empty()) m.throughProxy = NamesProxy(s["enable-in"]);
        if (NamesProxy(s["disable-in"])) m.throughProxy = false;
        modules.push_back(std::move(m));
    }
    return modules;
}

}  // namespace xmlsign
