#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/interrupt_cleanup.h"
#include "platform/files/unique_fd.h"

namespace files {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a chain of symbolic links ends in (which need not exist); path itself when it is no
// link. 0, or the errno of the failure.
int FollowLinks(std::string* path) {
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        std::vector<char> target(PATH_MAX);
        const ssize_t n = ::readlink(path->c_str(), target.data(), target.size());
        if (n < 0) return errno;
        if (static_cast<std::size_t>(n) >= target.size()) return ENAMETOOLONG;
        std::string next(target.data(), static_cast<std::size_t>(n));
        *path = next.starts_with('/') ? next : FolderOf(*path) + "/" + next;
    }
    return ELOOP;
}

// Writes into what is there (a device, a FIFO). *replace becomes true when the name turns out to
// open a regular file after all, which is then replaced instead.
int WriteInPlace(const std::string& path, std::string_view bytes, bool* replace) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!fd) return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (S_ISREG(st.st_mode)) {
        *replace = true;
        return 0;
    }
    if (const int error = WriteAll(fd.get(), bytes); error != 0) return error;
    return fd.close();
}

int Replace(const std::string& path, std::string_view bytes, mode_t mode) {
    // ".NAME.XXXXXX" beside it, so that the rename stays in one folder.
    const std::size_t nameStart = path.rfind('/') + 1;  // 0 without a folder (npos + 1)
    std::string temporary = path.substr(0, nameStart) + "." + path.substr(nameStart) + ".XXXXXX";
    // The file is registered for removal before an interrupt can end the process with it there.
    sigset_t interrupts, previous;
    ::sigemptyset(&interrupts);
    ::sigaddset(&interrupts, SIGINT);
    ::sigaddset(&interrupts, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    const int created = fd ? 0 : errno;
    std::optional<RemovedOnInterrupt> guard;
    if (fd) guard.emplace(temporary);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (created != 0) return created;
    int error = ::fchmod(fd.get(), mode) == 0 ? 0 : errno;
    if (error == 0) error = WriteAll(fd.get(), bytes);
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    if (const int closeError = fd.close(); error == 0) error = closeError;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

}  // namespace

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

int WriteFileWhole(const std::string& path, std::string_view bytes, mode_t mode, OutputTarget target) {
    if (path.empty()) return ENOENT;
    std::string destination = path;
    if (target == OutputTarget::Follow) {
        if (const int error = FollowLinks(&destination); error != 0) return error;
        struct stat st {};
        if (::lstat(destination.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return EISDIR;
            if (!S_ISREG(st.st_mode)) {
                bool replace = false;
                const int error = WriteInPlace(destination, bytes, &replace);
                if (!replace) return error;
            }
        }
    }
    return Replace(destination, bytes, mode);
}

}  // namespace files
