/*
 * Maps each key container name to a folder in the "keys" folder of the user scope, and creates or
 * checks that folder. ContainerPath escapes the name, checks its length and makes the key store
 * folder if it is missing. CreateKeyContainer and OpenKeyContainer then run mkdir or stat on the
 * container folder and turn errno into the provider's error numbers. The default container name
 * comes from the password database, then from USER, then falls back to "user".
 */
#include "platform/crypt/key_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/crypt/errors.h"
#include "platform/crypt/provider.h"
#include "platform/registry/registry.h"

namespace cryptapi {

namespace {

constexpr const char* kKeyStoreFolder = "keys";
constexpr size_t kMaxContainerName = 260;
constexpr size_t kMaxFileName = 255;

// Letters, digits, "-", "_", " " and a "." that does not lead stay; every other byte is %XX.
std::string StoredName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // A "." at index 0 is escaped, so no stored name starts with a dot and none can be "." or
        // "..". For example "a/b" becomes "a%2Fb" and ".x" becomes "%2Ex".
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == ' ' || (c == '.' && i > 0);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

DWORD FileSystemError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS: return static_cast<DWORD>(ERROR_ACCESS_DENIED);
        case ENAMETOOLONG: return NTE_BAD_KEYSET_PARAM;
        case ENOMEM: return NTE_NO_MEMORY;
        default: return NTE_FAIL;
    }
}

// The container's folder, with the key store folder created when missing; an error number when
// the name cannot be stored or the key store cannot be made.
DWORD ContainerPath(const std::string& name, std::string* path) {
    std::string stored = StoredName(name);
    // The 260 limit applies to the name as given and the 255 limit to the escaped name, because
    // each escaped byte takes three. A name of 100 "/" characters passes the first check but is
    // 300 bytes once stored, so it fails with NTE_BAD_KEYSET_PARAM.
    if (name.size() > kMaxContainerName || stored.size() > kMaxFileName) return NTE_BAD_KEYSET_PARAM;
    std::string scope;
    if (registry::TrustedUserScopeDirectory(&scope) != ERROR_SUCCESS) return static_cast<DWORD>(ERROR_ACCESS_DENIED);
    std::string store = scope + "/" + kKeyStoreFolder;
    // EEXIST is accepted here because only the shared store folder is made at this point; the
    // container folder itself is handled by the caller.
    if (::mkdir(store.c_str(), 0700) != 0 && errno != EEXIST) return FileSystemError(errno);
    *path = store + "/" + stored;
    return 0;
}

}  // namespace

std::string KeyStoreDirectory() { return registry::UserScopeDirectory() + "/" + kKeyStoreFolder; }

DWORD CreateKeyContainer(const std::string& name) {
    std::string path;
    if (DWORD error = ContainerPath(name, &path)) return error;
    if (::mkdir(path.c_str(), 0700) == 0) return 0;
    // An mkdir that finds the folder already there reports NTE_EXISTS, so CRYPT_NEWKEYSET never
    // reuses a container.
    return errno == EEXIST ? NTE_EXISTS : FileSystemError(errno);
}

DWORD OpenKeyContainer(const std::string& name) {
    std::string path;
    if (DWORD error = ContainerPath(name, &path)) return error;
    struct stat info {};
    // A path that exists but is not a directory counts as a missing container (NTE_BAD_KEYSET),
    // the same as ENOENT.
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : NTE_BAD_KEYSET;
    return errno == ENOENT || errno == ENOTDIR ? NTE_BAD_KEYSET : FileSystemError(errno);
}

std::string DefaultKeyContainerName() {
    // If 16384 bytes is too small, getpwuid_r fails and the name comes from USER instead.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && *found->pw_name != '\0')
        return found->pw_name;
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
    return "user";
}

}  // namespace cryptapi
