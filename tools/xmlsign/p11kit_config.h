// The Cryptoki modules p11-kit knows, read from its module configuration the way p11-kit reads it:
// one "NAME.module" file per module in the package folder, the administrator's folder and the
// user's folder; a later folder's settings for the same name override the earlier ones.
#pragma once

#include <string>
#include <vector>

namespace xmlsign {

struct P11KitModule {
    std::string name;         // the configuration file's name without ".module"
    std::string path;         // the module file; a bare name is resolved in p11-kit's module folder
    std::string configFile;   // the last file that set the module's path
    bool throughProxy = true; // p11-kit's proxy loads it (no disable-in or enable-in keeps it out)
    bool enabled = true;      // not switched off with "enable: no"
    bool trustPolicy = false; // "trust-policy: yes": it holds trust anchors, not keys
};

// p11-kit's proxy module, and the folder where p11-kit finds modules named without a path.
std::string P11KitProxyPath();
std::string P11KitModuleFolder();

// The configuration folders in p11-kit's order: /usr/share/p11-kit/modules, /etc/pkcs11/modules,
// and ~/.config/pkcs11/modules when HOME is set.
std::vector<std::string> P11KitConfigFolders();

// The modules configured in these folders, by name; folders that do not exist add nothing.
std::vector<P11KitModule> ReadP11KitModules(const std::vector<std::string>& folders);

}  // namespace xmlsign
