#include "platform/registry/hive_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/files/unique_fd.h"
#include "platform/registry/hive_text.h"
#include "platform/registry/registry.h"
#include "platform/registry/trust.h"

namespace registry::detail {
namespace {

using files::UniqueFd;

constexpr const char* kLockSuffix = ".lock";
constexpr const char* kTempSuffix = ".tmp";

LONG ErrorFromErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_REGISTRY_IO_FAILED;
    }
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool Lock(int fd, int operation) {
    int rc;
    do rc = ::flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// The lock file beside the hive, locked as asked; the lock goes with the descriptor.
LONG LockHive(const std::string& hivePath, int operation, UniqueFd* lock) {
    const std::string path = hivePath + kLockSuffix;
    // Non-blocking, so that a FIFO in its place cannot hold the call up.
    UniqueFd fd(OpenRetrying(path, O_RDWR | O_CREAT | O_NONBLOCK, 0600));
    if (!fd && operation == LOCK_SH) fd.reset(OpenRetrying(path, O_RDONLY | O_NONBLOCK));
    if (!fd) return ErrorFromErrno(errno);
    if (!Lock(fd.get(), operation)) return ErrorFromErrno(errno);
    *lock = std::move(fd);
    return ERROR_SUCCESS;
}

// The hive as found on disk is outside input: only a regular file of a trusted owner, no larger
// than the bound, is read. A FIFO or device is refused without blocking on it.
LONG CheckHiveFile(int fd, const std::string& path, struct stat* info) {
    if (::fstat(fd, info) != 0) return ErrorFromErrno(errno);
    std::string reason;
    if (!S_ISREG(info->st_mode))
        reason = "it is not a regular file";
    else if (info->st_size > kMaxHiveBytes)
        reason = "it is larger than the limit of " + std::to_string(kMaxHiveBytes >> 20) + " MiB";
    else
        reason = DistrustReason(*info);
    if (reason.empty()) return ERROR_SUCCESS;
    ReportProblem("refusing the hive file \"" + path + "\": " + reason);
    return S_ISREG(info->st_mode) && info->st_size <= kMaxHiveBytes ? ERROR_ACCESS_DENIED : ERROR_BADDB;
}

// The hive file as opened for one call: absent, or open with what identifies this version of it.
struct OpenedHive {
    bool exists = false;
    UniqueFd fd;
    struct stat info {};
};

LONG OpenHiveFile(const std::string& path, OpenedHive* hive) {
    hive->fd.reset(OpenRetrying(path, O_RDONLY | O_NONBLOCK));
    hive->exists = static_cast<bool>(hive->fd);
    if (!hive->exists) return errno == ENOENT ? ERROR_SUCCESS : ErrorFromErrno(errno);
    return CheckHiveFile(hive->fd.get(), path, &hive->info);
}

LONG ReadHiveText(const OpenedHive& hive, const std::string& path, std::string* text) {
    text->clear();
    files::ReadResult read = files::ReadAll(hive.fd.get(), static_cast<std::size_t>(kMaxHiveBytes));
    if (read.error == EFBIG) {
        ReportProblem("refusing the hive file \"" + path + "\": it grew beyond the limit of " +
                      std::to_string(kMaxHiveBytes >> 20) + " MiB while being read");
        return ERROR_BADDB;
    }
    if (read.error != 0) return ErrorFromErrno(read.error);
    *text = std::move(read.bytes);
    return ERROR_SUCCESS;
}

// Whether two looks at the hive saw the same version of the file. Every write replaces the file
// by a rename, so a new version is a new inode; size and the nanosecond times catch a change made
// in place.
bool SameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The last hives this process read or wrote, parsed once and kept while each file stays the same
// version, so that a series of calls reads and parses a hive once per change. The files are kept
// open: while one is, its inode number cannot pass to a newer version of that hive.
class ParsedCache {
public:
    std::shared_ptr<const Key> Find(const std::string& path, const struct stat& info) {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const Entry& e : entries_)
            if (e.fd && e.path == path && SameVersion(info, e.info)) return e.tree;
        return nullptr;
    }
    // The tree is indexed here and must not change afterwards.
    std::shared_ptr<const Key> Keep(const std::string& path, OpenedHive hive, std::shared_ptr<Key> tree) {
        IndexSubkeys(*tree);
        std::shared_ptr<const Key> kept = std::move(tree);
        std::lock_guard<std::mutex> guard(mutex_);
        Entry* slot = nullptr;
        for (Entry& e : entries_)
            if (e.path == path) slot = &e;
        if (slot == nullptr) {  // a new file takes the place of the one kept longest
            slot = &entries_[next_];
            next_ = (next_ + 1) % kEntries;
        }
        slot->path = path;
        slot->fd = std::move(hive.fd);
        slot->info = hive.info;
        slot->tree = kept;
        return kept;
    }

private:
    // The machine's hive and the user's, and room for a process that moves between prefixes.
    static constexpr std::size_t kEntries = 4;
    struct Entry {
        std::string path;
        UniqueFd fd;
        struct stat info {};
        std::shared_ptr<const Key> tree;
    };
    std::mutex mutex_;
    Entry entries_[kEntries];
    std::size_t next_ = 0;
};

ParsedCache& Cache() {
    static auto* cache = new ParsedCache();  // never destroyed: usable until the process ends
    return *cache;
}

// The tree of the open hive: the kept one when it is this version, otherwise read and parsed
// (and kept). hive->fd is taken when the tree is kept.
LONG LoadTree(const std::string& path, OpenedHive* hive, std::shared_ptr<const Key>* tree) {
    if ((*tree = Cache().Find(path, hive->info))) return ERROR_SUCCESS;
    std::string text;
    if (LONG rc = ReadHiveText(*hive, path, &text); rc != ERROR_SUCCESS) return rc;
    auto parsed = std::make_shared<Key>();
    if (!ParseHive(text, parsed.get())) return ERROR_BADDB;
    *tree = Cache().Keep(path, std::move(*hive), std::move(parsed));
    return ERROR_SUCCESS;
}

// Makes the rename itself durable.
void SyncDirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    UniqueFd fd(OpenRetrying(dir, O_RDONLY | O_DIRECTORY));
    if (fd) ::fsync(fd.get());
}

// The new hive's mode: owner read-write, and the read bits of the hive it replaces, so that a
// system-wide hive its administrator made readable for everyone stays readable. No one else may
// ever write it.
mode_t ReplacementMode(const std::string& hivePath) {
    struct stat info {};
    if (::stat(hivePath.c_str(), &info) != 0) return 0600;
    return 0600 | (info.st_mode & (S_IRGRP | S_IROTH));
}

// Writes the complete text to a temporary file, syncs it and renames it over the hive; readers
// see either the old file or the new one, never a part of it.
LONG ReplaceHive(const std::string& hivePath, const std::string& text) {
    const std::string temp = hivePath + kTempSuffix;
    const mode_t mode = ReplacementMode(hivePath);
    UniqueFd fd(OpenRetrying(temp, O_WRONLY | O_CREAT | O_TRUNC, 0600));
    if (!fd) return ErrorFromErrno(errno);
    int error = ::fchmod(fd.get(), mode) == 0 ? files::WriteAll(fd.get(), text) : errno;
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    if (const int closeError = fd.close(); error == 0) error = closeError;
    if (error == 0 && ::rename(temp.c_str(), hivePath.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return ErrorFromErrno(error);
    }
    SyncDirectoryOf(hivePath);
    return ERROR_SUCCESS;
}

// The hive's file in its trusted folder.
LONG TrustedHivePath(Hive hive, std::string* path) {
    std::string dir;
    const LONG rc = hive == Hive::Machine ? registry::TrustedPrefixDirectory(&dir)
                                          : registry::TrustedUserScopeDirectory(&dir);
    if (rc != ERROR_SUCCESS) return rc;
    *path = dir + "/" + (hive == Hive::Machine ? registry::kHiveFileName : registry::kUserHiveFileName);
    return ERROR_SUCCESS;
}

}  // namespace

LONG ReadHive(Hive which, std::shared_ptr<const Key>* root) {
    std::string hivePath;
    if (LONG rc = TrustedHivePath(which, &hivePath); rc != ERROR_SUCCESS) return rc;
    // A user's hive that was never written is empty, and reading it leaves no lock file behind.
    if (struct stat info {}; which == Hive::User && ::lstat(hivePath.c_str(), &info) != 0 && errno == ENOENT) {
        *root = std::make_shared<const Key>();
        return ERROR_SUCCESS;
    }
    OpenedHive hive;
    {
        UniqueFd lock;
        // Without a lock file (a read-only prefix) the read still sees a whole file, thanks to
        // the rename on every write; the lock only orders it after a writer in progress.
        LockHive(hivePath, LOCK_SH, &lock);
        if (LONG rc = OpenHiveFile(hivePath, &hive); rc != ERROR_SUCCESS) return rc;
    }
    if (!hive.exists) {
        *root = std::make_shared<const Key>();
        return ERROR_SUCCESS;
    }
    // The open file is this version for good, lock or not.
    return LoadTree(hivePath, &hive, root);
}

LONG ChangeHive(Hive which, const HiveChange& change) {
    std::string hivePath;
    if (LONG rc = TrustedHivePath(which, &hivePath); rc != ERROR_SUCCESS) return rc;
    UniqueFd lock;
    if (LONG rc = LockHive(hivePath, LOCK_EX, &lock); rc != ERROR_SUCCESS) return rc;
    OpenedHive hive;
    if (LONG rc = OpenHiveFile(hivePath, &hive); rc != ERROR_SUCCESS) return rc;
    std::shared_ptr<Key> root;
    if (hive.exists) {
        std::shared_ptr<const Key> current;
        if (LONG rc = LoadTree(hivePath, &hive, &current); rc != ERROR_SUCCESS) return rc;
        root = CloneTree(*current);  // the kept tree stays as it is for other readers
    } else {
        root = std::make_shared<Key>();
    }
    bool changed = false;
    if (LONG rc = change(*root, &changed); rc != ERROR_SUCCESS || !changed) return rc;
    std::string written = SerializeHive(*root);
    // Never write a hive that could not be read back.
    if (written.size() > static_cast<std::size_t>(kMaxHiveBytes)) return ERROR_REGISTRY_QUOTA_LIMIT;
    if (LONG rc = ReplaceHive(hivePath, written); rc != ERROR_SUCCESS) return rc;
    // Still under the lock, the new file is the version just written: keep its tree.
    OpenedHive now;
    if (OpenHiveFile(hivePath, &now) == ERROR_SUCCESS && now.exists) Cache().Keep(hivePath, std::move(now), std::move(root));
    return ERROR_SUCCESS;
}

}  // namespace registry::detail
