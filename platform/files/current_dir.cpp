/*
 * Checks whether other users could swap the files a process leaves in its current directory, and
 * whether a name still leads to a file that is already open. The risk check reports the first
 * problem it finds as text. The name check compares device and inode.
 */
#include "platform/files/current_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace files {

std::string CurrentDirectoryRisk() {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    // When the path cannot be read, messages name the folder ".".
    if (ec) folder = ".";
    struct stat info {};
    if (::stat(".", &info) != 0)
        return "the folder \"" + folder + "\" cannot be examined: " + std::strerror(errno);
    const uid_t self = ::geteuid();
    // A folder owned by root counts as safe as one of our own.
    if (info.st_uid != self && info.st_uid != 0)
        return "the folder \"" + folder + "\" belongs to user " + std::to_string(info.st_uid) +
               ", who can replace the files in it";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
        return "other users can write to the folder \"" + folder + "\" and it is not sticky";
    return {};
}

bool NameStillOpensFile(const char* name, int fd) {
    struct stat byName {}, open {};
    if (::lstat(name, &byName) != 0 || ::fstat(fd, &open) != 0) return false;
    // lstat makes a symbolic link to the open file fail S_ISREG.
    return S_ISREG(byName.st_mode) && byName.st_dev == open.st_dev && byName.st_ino == open.st_ino;
}

}  // namespace files
