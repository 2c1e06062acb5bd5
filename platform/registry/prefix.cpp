// Where the two scopes live: the prefix directory (the machine scope) and the user's folder.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/files/user_folders.h"
#include "platform/registry/registry.h"
#include "platform/registry/trust.h"

namespace registry {
namespace {

constexpr const char* kPrefixVariable = "CHEQUESIGN_PREFIX";

// Creates the directory and every missing parent with mode 0700, whatever the umask: the
// directory holds the registry and the key store, and a parent others could write would let them
// put a prefix of their own in its place. A failure shows later as a failing check or file
// operation.
void EnsureDirectory(const std::string& dir) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) == 0) return;
    std::filesystem::path partial;
    for (const auto& part : std::filesystem::path(dir)) {
        partial /= part;
        if (part.empty() || part == "/" || part == "." || part == "..") continue;
        // A folder made here is 0700 whatever the umask took away; one already there is left as it is.
        if (::mkdir(partial.c_str(), 0700) == 0) ::chmod(partial.c_str(), 0700);
    }
}

// A build made for a system-wide installation (the Debian package) names the prefix its
// maintainer scripts register the classes in; other builds use the user's own folder.
#ifndef CHEQUESIGN_DEFAULT_PREFIX
#define CHEQUESIGN_DEFAULT_PREFIX ""
#endif

std::string UserDefault() {
    return files::HomeDirectory() + "/.chequesign";
}

std::string DefaultPrefix() {
    constexpr const char* kBuiltIn = CHEQUESIGN_DEFAULT_PREFIX;
    if (*kBuiltIn != '\0') return kBuiltIn;
    return UserDefault();
}

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The directory, created on demand, when it may be trusted (see TrustedPrefixDirectory).
LONG Trusted(const std::string& dir, const char* what) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) {
        const int error = errno;
        return error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_REGISTRY_IO_FAILED;
    }
    std::string reason = S_ISDIR(info.st_mode) ? detail::DistrustReason(info) : "it is not a directory";
    if (reason.empty()) return ERROR_SUCCESS;
    detail::ReportProblem(std::string("refusing the ") + what + " \"" + dir + "\": " + reason);
    return ERROR_ACCESS_DENIED;
}

// Whether the current user may write what the file (or folder) holds.
bool OwnedForWriting(const struct stat& info) {
    const uid_t self = ::geteuid();
    return self == 0 || (info.st_uid == self && (info.st_mode & S_IWUSR) != 0);
}

}  // namespace

std::string PrefixDirectory() {
    const char* chosen = Variable(kPrefixVariable);
    std::string dir = chosen != nullptr ? chosen : DefaultPrefix();
    EnsureDirectory(dir);
    return dir;
}

LONG TrustedPrefixDirectory(std::string* dir) {
    *dir = PrefixDirectory();
    return Trusted(*dir, "prefix directory");
}

std::string HiveFilePath() {
    return PrefixDirectory() + "/" + kHiveFileName;
}

std::string UserScopeDirectory() {
    std::string dir;
    if (const char* chosen = Variable(kUserScopeVariable)) {
        dir = chosen;
    } else {
        // The machine scope's folder when it is this user's own: a developer's build, or root
        // with the system-wide prefix, keeps everything in one folder as before.
        const std::string machine = PrefixDirectory();
        struct stat info {};
        const bool own = ::stat(machine.c_str(), &info) == 0 && info.st_uid == ::geteuid();
        dir = own ? machine : UserDefault();
    }
    EnsureDirectory(dir);
    return dir;
}

LONG TrustedUserScopeDirectory(std::string* dir) {
    *dir = UserScopeDirectory();
    return Trusted(*dir, "user scope directory");
}

std::string UserHiveFilePath() {
    return UserScopeDirectory() + "/" + kUserHiveFileName;
}

bool ScopesShareOneFolder() {
    const std::string machine = PrefixDirectory();
    const std::string user = UserScopeDirectory();
    struct stat a {}, b {};
    if (::stat(machine.c_str(), &a) != 0 || ::stat(user.c_str(), &b) != 0) return machine == user;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool CanChangeMachineScope() {
    struct stat info {};
    if (::stat(PrefixDirectory().c_str(), &info) != 0 || !OwnedForWriting(info)) return false;
    if (::stat(HiveFilePath().c_str(), &info) == 0 && !OwnedForWriting(info)) return false;
    return true;
}

std::string HiveFileChangedThrough(HKEY root) {
    if (root == HKEY_CURRENT_USER) return UserHiveFilePath();
    if (root == HKEY_CLASSES_ROOT && !CanChangeMachineScope()) return UserHiveFilePath();
    return HiveFilePath();
}

std::string OwnerName(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (folder.empty() || ::stat(folder.c_str(), &info) != 0) return "an unknown user";
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && *found->pw_name != '\0')
        return found->pw_name;
    return "user " + std::to_string(info.st_uid);
}

}  // namespace registry
