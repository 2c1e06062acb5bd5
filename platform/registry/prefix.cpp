#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/trust.h"

namespace registry {
namespace {

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return ".";
}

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

std::string DefaultPrefix() {
    constexpr const char* kBuiltIn = CHEQUESIGN_DEFAULT_PREFIX;
    if (*kBuiltIn != '\0') return kBuiltIn;
    return HomeDirectory() + "/.chequesign";
}

}  // namespace

std::string PrefixDirectory() {
    std::string dir;
    if (const char* prefix = std::getenv("CHEQUESIGN_PREFIX"); prefix != nullptr && *prefix != '\0')
        dir = prefix;
    else
        dir = DefaultPrefix();
    EnsureDirectory(dir);
    return dir;
}

LONG TrustedPrefixDirectory(std::string* dir) {
    *dir = PrefixDirectory();
    struct stat info {};
    if (::stat(dir->c_str(), &info) != 0) {
        const int error = errno;
        return error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_REGISTRY_IO_FAILED;
    }
    std::string reason = S_ISDIR(info.st_mode) ? detail::DistrustReason(info) : "it is not a directory";
    if (reason.empty()) return ERROR_SUCCESS;
    detail::ReportProblem("refusing the prefix directory \"" + *dir + "\": " + reason);
    return ERROR_ACCESS_DENIED;
}

std::string HiveFilePath() {
    return PrefixDirectory() + "/" + kHiveFileName;
}

}  // namespace registry
