#include "platform/files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <thread>

#include "platform/files/current_dir.h"

namespace files {
namespace {

std::string Quoted(const std::string& path) { return "the lock file \"" + path + "\""; }

std::string DurationText(std::chrono::milliseconds wait) {
    if (wait.count() % 1000 != 0) return std::to_string(wait.count()) + " ms";
    return std::to_string(wait.count() / 1000) + " s";
}

// The lock file, opened for locking; *error set when it cannot be used.
UniqueFd OpenLockFile(const std::string& path, std::string* error) {
    // Non-blocking, so that a FIFO of that name is not waited on before it is refused.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                       S_IRUSR | S_IWUSR));
    if (!fd) {
        *error = Quoted(path) + (errno == ELOOP ? " is a symbolic link, which is not followed"
                                                : std::string(" cannot be opened: ") + std::strerror(errno));
        return {};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        *error = Quoted(path) + " cannot be examined: " + std::strerror(errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        *error = Quoted(path) + " is not a regular file";
        return {};
    }
    if (st.st_uid != ::geteuid()) {
        *error = Quoted(path) + " belongs to user " + std::to_string(st.st_uid);
        return {};
    }
    return fd;
}

}  // namespace

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        fd_ = std::move(other.fd_);
    }
    return *this;
}

FolderLock FolderLock::Take(const std::string& path, std::chrono::milliseconds wait, std::string* error) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Waiters poll at slightly different paces, so that none keeps losing to the others.
    std::minstd_rand jitter(static_cast<unsigned>(::getpid()) ^
                            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    UniqueFd fd;
    for (;;) {
        if (!fd && !(fd = OpenLockFile(path, error))) return {};
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            // A holder removes the file before it lets go: a lock on a file that no longer has the
            // name locks nothing, so the name is opened afresh.
            if (NameStillOpensFile(path.c_str(), fd.get())) return FolderLock(path, std::move(fd));
            fd.reset();
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            *error = Quoted(path) + " cannot be locked: " + std::strerror(errno);
            return {};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            *error = Quoted(path) + " was not let go by its holder within " + DurationText(wait);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + jitter() % 10));
    }
}

void FolderLock::Release() noexcept {
    if (!fd_) return;
    if (NameStillOpensFile(path_.c_str(), fd_.get())) ::unlink(path_.c_str());
    fd_.reset();
}

}  // namespace files
