// An exclusive lock that processes share through a lock file, for work on files of fixed names in
// one folder: whoever holds it has those names to itself until it lets go.
#pragma once

#include <chrono>
#include <string>

#include "platform/files/unique_fd.h"

namespace files {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(FolderLock&& other) noexcept : path_(std::move(other.path_)), fd_(std::move(other.fd_)) {}
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock (flock) on the file path, waiting at most wait while another holder has it.
    // The file is created readable and writable by its owner only; a symbolic link, or anything
    // but a regular file of this user, is refused rather than used. The holder removes the file
    // when it lets go, so the folder keeps no trace. On failure the result holds no lock and
    // *error says why, naming the file.
    static FolderLock Take(const std::string& path, std::chrono::milliseconds wait, std::string* error);

    explicit operator bool() const noexcept { return static_cast<bool>(fd_); }

private:
    FolderLock(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    void Release() noexcept;

    std::string path_;
    UniqueFd fd_;  // closing it lets go of the lock
};

}  // namespace files
