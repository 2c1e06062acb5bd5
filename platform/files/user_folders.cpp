/*
 * Finds the user's home and state folders, and chooses where a component's logs go. The log folder
 * is the component's own folder unless that folder exists but cannot be written. In that case the
 * per-application state folder is used, and it is created first.
 */
#include "platform/files/user_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace files {
namespace {

// Makes each missing folder of the path with mode 0700, whatever the umask; folders already there
// are left as they are.
void MakeFolders(const std::string& path) {
    // The search starts at 1 so that a leading slash does not give an empty path. "/a/b" tries
    // "/a", then "/a/b".
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string partial = path.substr(0, slash);
        // mkdir's mode is cut by the umask, so the chmod sets 0700 in full. Failures, including an
        // existing folder, are skipped.
        if (::mkdir(partial.c_str(), 0700) == 0) ::chmod(partial.c_str(), 0700);
        if (slash == std::string::npos) return;
    }
}

}  // namespace

std::string HomeDirectory() {
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    // A fixed buffer: an entry too large for it makes getpwuid_r fail, and "." is returned.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return ".";
}

std::string StateDirectory(std::string_view app) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string base =
        state != nullptr && state[0] == '/' ? std::string(state) : HomeDirectory() + "/.local/state";
    return base + "/" + std::string(app);
}

bool FolderWritable(const std::string& folder) {
    // AT_EACCESS checks with the effective ids. X_OK is needed as well, because entries cannot be
    // created without search permission.
    return !folder.empty() && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string LogDirectory(const std::string& componentFolder, std::string_view app) {
    struct stat info {};
    const bool folderThere = ::stat(componentFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    // A missing folder is returned unchanged, so no state folder is made for it.
    if (!folderThere || FolderWritable(componentFolder)) return componentFolder;
    const std::string state = StateDirectory(app);
    MakeFolders(state);
    return state;
}

}  // namespace files
