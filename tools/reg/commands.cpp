/*
 * Carries out the three registry verbs on parsed Arguments. Query opens the key read-only and
 * prints either one value or the key through PrintKey. Add checks and encodes the data before it
 * creates the key and writes the value. Delete removes one value or the whole subtree. Each verb
 * returns the exit status its messages call gives, 0 on success, and passes a registry error code
 * with the root to RegistryFailed. Overwrites and deletions ask through Confirm unless force is
 * set, and a refusal ends in Cancelled.
 */
#include "tools/reg/commands.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/registry/helpers.h"
#include "platform/registry/unique_key.h"
#include "tools/reg/messages.h"
#include "tools/reg/text.h"
#include "tools/reg/value_text.h"

namespace reg {
namespace {

using KeyHandle = registry::UniqueKey;

// Any root other than the classes and current-user handles is shown as HKEY_LOCAL_MACHINE. An
// empty subKey gives the bare root name; otherwise it is root, a backslash and subKey, e.g.
// HKEY_CURRENT_USER\Software.
std::string DisplayPath(const Arguments& args) {
    const std::string root = args.root == HKEY_CLASSES_ROOT   ? "HKEY_CLASSES_ROOT"
                             : args.root == HKEY_CURRENT_USER ? "HKEY_CURRENT_USER"
                                                              : "HKEY_LOCAL_MACHINE";
    return args.subKey.empty() ? root : root + "\\" + args.subKey;
}

void PrintValue(const std::string& name, DWORD type, const std::string& bytes) {
    // An empty name is the key's default value.
    std::printf("    %s    %s    %s\n", name.empty() ? "(Default)" : name.c_str(), TypeName(type).c_str(),
                DisplayData(type, bytes).c_str());
}

// The key's path and its values; then its subkeys' paths, or with recursive the same for each.
LONG PrintKey(HKEY key, const std::string& path, bool recursive) {
    std::vector<std::string> values;
    std::vector<std::string> subkeys;
    // Both name lists are read before anything is printed, so a failure here returns its code with
    // no header printed for this key.
    if (LONG rc = registry::ValueNames(key, &values); rc != ERROR_SUCCESS) return rc;
    if (LONG rc = registry::SubKeyNames(key, &subkeys); rc != ERROR_SUCCESS) return rc;
    std::printf("\n%s\n", path.c_str());
    for (const std::string& name : values) {
        DWORD type = 0;
        std::string bytes;
        // The first value that cannot be read stops the listing and its code is returned; lines
        // already printed stay on stdout.
        if (LONG rc = registry::QueryValue(key, name.c_str(), &type, &bytes); rc != ERROR_SUCCESS) return rc;
        PrintValue(name, type, bytes);
    }
    // Without recursion only the direct subkeys are listed, as full paths, after a blank line when
    // there are any.
    if (!recursive) {
        if (!subkeys.empty()) std::printf("\n");
        for (const std::string& name : subkeys) std::printf("%s\\%s\n", path.c_str(), name.c_str());
        return ERROR_SUCCESS;
    }
    for (const std::string& name : subkeys) {
        KeyHandle child;
        // Each child is opened relative to its parent's handle and printed depth first with its
        // path extended. The first failure anywhere in the tree ends the whole walk with that
        // code.
        if (LONG rc = RegOpenKeyExA(key, name.c_str(), 0, KEY_READ, child.put()); rc != ERROR_SUCCESS)
            return rc;
        if (LONG rc = PrintKey(child.get(), path + "\\" + name, true); rc != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
}

// Asks on the terminal (or whatever stdin is); only "y" or "yes" agrees.
bool Confirm(const std::string& question) {
    std::printf("%s (Yes/No)? ", question.c_str());
    // The prompt is flushed so it appears before getline waits for input.
    std::fflush(stdout);
    std::string answer;
    // End of input or a read error counts as No.
    if (!std::getline(std::cin, answer)) return false;
    return SameText(answer, "y") || SameText(answer, "yes");
}

std::string ValueLabel(const std::string& name) {
    return name.empty() ? "(Default)" : name;
}

}  // namespace

int Query(const Arguments& args) {
    KeyHandle key;
    // The key must already exist; Query never creates it.
    if (LONG rc = RegOpenKeyExA(args.root, args.subKey.c_str(), 0, KEY_READ, key.put()); rc != ERROR_SUCCESS)
        return RegistryFailed(rc, args.root);
    // With no value name the whole key is printed, recursively when asked. Otherwise only that one
    // value is printed.
    if (!args.valueName) {
        const LONG rc = PrintKey(key.get(), DisplayPath(args), args.recursive);
        return rc == ERROR_SUCCESS ? 0 : RegistryFailed(rc, args.root);
    }
    DWORD type = 0;
    std::string bytes;
    if (LONG rc = registry::QueryValue(key.get(), args.valueName->c_str(), &type, &bytes); rc != ERROR_SUCCESS)
        return RegistryFailed(rc, args.root);
    // The header is printed only after the value was read, so a failed query writes nothing to
    // stdout.
    std::printf("\n%s\n", DisplayPath(args).c_str());
    PrintValue(*args.valueName, type, bytes);
    return 0;
}

int Add(const Arguments& args) {
    // REG_SZ is the type when no type name is given.
    DWORD type = REG_SZ;
    std::string bytes;
    // Type and data are checked before any registry call, so a syntax error leaves the registry
    // unchanged. A missing data argument is encoded as an empty string. Without a value name only
    // the key is created.
    if (args.valueName) {
        if (args.typeName && !WritableType(*args.typeName, &type))
            return SyntaxFailed("unsupported type \"" + *args.typeName + "\"");
        if (!EncodeData(type, args.data.value_or(""), &bytes))
            return SyntaxFailed("\"" + args.data.value_or("") + "\" is not valid " + TypeName(type) +
                                " data");
    }
    KeyHandle key;
    // RegCreateKeyExA also opens a key that already exists, so adding to an existing key is not an
    // error.
    if (LONG rc = RegCreateKeyExA(args.root, args.subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
        rc != ERROR_SUCCESS)
        return RegistryFailed(rc, args.root);
    if (args.valueName) {
        const char* name = args.valueName->c_str();
        // The probe passes null for every out pointer, so it only asks whether the value is there.
        const bool exists =
            RegQueryValueExA(key.get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        // force skips the prompt. A No answer returns Cancelled after the key has already been
        // created or opened.
        if (exists && !args.force && !Confirm("Value " + ValueLabel(*args.valueName) + " exists, overwrite"))
            return Cancelled();
        // The encoded bytes are written unchanged, with their size cast to DWORD.
        if (LONG rc = RegSetValueExA(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                     static_cast<DWORD>(bytes.size()));
            rc != ERROR_SUCCESS)
            return RegistryFailed(rc, args.root);
    }
    return Succeeded();
}

int Delete(const Arguments& args) {
    // Deleting a key needs a subkey, so a bare root is refused before any registry call. A value
    // directly under a root is still allowed.
    if (!args.valueName && args.subKey.empty()) return InvalidKeyName();  // a root stays
    KeyHandle key;
    // A failed open, such as a missing key, returns before any prompt.
    if (LONG rc = RegOpenKeyExA(args.root, args.subKey.c_str(), 0, KEY_ALL_ACCESS, key.put());
        rc != ERROR_SUCCESS)
        return RegistryFailed(rc, args.root);
    if (args.valueName) {
        if (!args.force && !Confirm("Delete the registry value " + ValueLabel(*args.valueName)))
            return Cancelled();
        if (LONG rc = RegDeleteValueA(key.get(), args.valueName->c_str()); rc != ERROR_SUCCESS)
            return RegistryFailed(rc, args.root);
        return Succeeded();
    }
    if (!args.force && !Confirm("Permanently delete the registry key " + DisplayPath(args)))
        return Cancelled();
    // The tree is deleted through the root and subKey, which removes the key with all its subkeys
    // and values.
    if (LONG rc = RegDeleteTreeA(args.root, args.subKey.c_str()); rc != ERROR_SUCCESS)
        return RegistryFailed(rc, args.root);
    return Succeeded();
}

}  // namespace reg
