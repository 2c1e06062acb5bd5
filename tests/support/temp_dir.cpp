/*
 * Scoped helpers for tests, each undoing in its destructor what its constructor changed: a
 * temporary directory, an environment variable, the working directory, or a folder's mode and
 * owner. Whole files are read and written in binary.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "chequesign-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the created path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // old_ stays empty when the variable was unset, so the destructor unsets it again.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value)
        setenv(name_.c_str(), value->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
}

int FileMode(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -1;
    // 07777 keeps the setuid, setgid and sticky bits with the permissions and drops the file type.
    return static_cast<int>(st.st_mode & 07777);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

ScopedFolderState::ScopedFolderState(const std::filesystem::path& folder, const FolderState& state)
    : folder_(folder), applies_(state.owner == 0 || ::geteuid() == 0) {
    if (!applies_) return;
    made_ = ::chmod(folder.c_str(), state.mode) == 0 &&
            (state.owner == 0 || ::chown(folder.c_str(), state.owner, static_cast<gid_t>(-1)) == 0);
}

// The folder goes back to this user as 0700 whatever state was made.
ScopedFolderState::~ScopedFolderState() {
    if (!applies_) return;
    ::chown(folder_.c_str(), ::geteuid(), static_cast<gid_t>(-1));
    ::chmod(folder_.c_str(), 0700);
}

}  // namespace testing_support
