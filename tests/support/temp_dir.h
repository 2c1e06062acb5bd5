// Test helpers: a temporary directory removed afterwards, and environment variables restored.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable and restores the old value.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Runs the process's current directory elsewhere for the scope.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path old_;
};

// A fresh registry (prefix directory) for the scope: CHEQUESIGN_PREFIX points at a temp dir.
class ScopedPrefix {
public:
    ScopedPrefix() : env_("CHEQUESIGN_PREFIX", dir_.str()) {}
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    ScopedEnv env_;
};

// Sets the process's umask for the scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// A state of the current folder as the check before a file is read back by name judges it: who
// may change the folder's entries, and the words of the reason it is refused ("" when it is safe).
struct FolderState {
    const char* name;
    mode_t mode;
    uid_t owner;         // 0 keeps the owner; another uid needs root to give the folder away
    const char* reason;  // empty: the folder is safe and the call succeeds
};
inline constexpr FolderState kFolderStates[] = {
    {"writable by others", 0777, 0, "other users can write to the folder"},
    {"writable by its group", 0770, 0, "other users can write to the folder"},
    {"of another user", 0755, 4242, "belongs to user 4242"},
    {"sticky and writable by all", 01777, 0, ""},
    {"private", 0700, 0, ""},
};

// Puts a folder of the test's own in a state for the scope, then gives it back to this user as
// 0700. applies() is false for a state only root can make, when this is not root.
class ScopedFolderState {
public:
    ScopedFolderState(const std::filesystem::path& folder, const FolderState& state);
    ~ScopedFolderState();
    ScopedFolderState(const ScopedFolderState&) = delete;
    ScopedFolderState& operator=(const ScopedFolderState&) = delete;
    bool applies() const { return applies_; }
    // Whether the folder was put in the state.
    bool made() const { return made_; }

private:
    std::filesystem::path folder_;
    bool applies_;
    bool made_ = false;
};

// The permission bits of a file (not following a link), or -1 when it cannot be examined.
int FileMode(const std::filesystem::path& path);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace testing_support
