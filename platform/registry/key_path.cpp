/*
 * Splits a path such as "HKLM\SOFTWARE\X" into a root handle (HKEY_LOCAL_MACHINE) and the rest
 * ("SOFTWARE\X").
 */
#include "platform/registry/names.h"
#include "platform/registry/registry.h"

namespace registry {

bool ParseKeyPath(const std::string& path, HKEY* root, std::string* subKey) {
    struct RootName {
        const char* name;
        HKEY key;
    };
    const RootName roots[] = {{"HKLM", HKEY_LOCAL_MACHINE},
                              {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                              {"HKCR", HKEY_CLASSES_ROOT},
                              {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                              {"HKCU", HKEY_CURRENT_USER},
                              {"HKEY_CURRENT_USER", HKEY_CURRENT_USER}};
    // Only the text before the first backslash names the root; a path without one, such as "HKCU",
    // gives an empty subkey.
    const std::size_t cut = path.find('\\');
    const std::string_view head = std::string_view(path).substr(0, cut);
    for (const RootName& r : roots) {
        if (!detail::NamesEqual(head, r.name)) continue;
        // Either output may be null and is then skipped.
        if (root != nullptr) *root = r.key;
        if (subKey != nullptr) *subKey = cut == std::string::npos ? std::string() : path.substr(cut + 1);
        return true;
    }
    return false;
}

}  // namespace registry
