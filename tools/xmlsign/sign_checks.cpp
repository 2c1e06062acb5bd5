/*
 * Runs checks before signing that can fail without asking for anything. The output check requires
 * the parent folder to exist, to be a folder, and to be writable and searchable by this user, and
 * the output path not to be a folder itself. The key-file check opens the file and requires a
 * regular file.
 */
#include "tools/xmlsign/sign_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files/unique_fd.h"

namespace xmlsign {

namespace {

// "" when this user may create and replace files in folder.
std::string FolderProblem(const std::string& folder) {
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0)
        return errno == ENOENT ? "the folder " + folder + " does not exist"
                               : "the folder " + folder + " cannot be examined: " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    // W_OK and X_OK are both needed: a file is created in a folder only when the folder can be
    // written and searched.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "the folder " + folder + " cannot be written: " + std::strerror(errno);
    return "";
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as "out.xml" has an empty parent, so it is checked against ".".
    return folder.empty() ? "." : folder;
}

}  // namespace

std::string OutputProblem(const std::string& out) {
    std::string problem = FolderProblem(FolderOf(out));
    struct stat st{};
    // A missing output path is fine, and an existing regular file there is accepted and will be
    // replaced; only a folder is refused.
    if (problem.empty() && ::stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) problem = "it is a folder";
    return problem.empty() ? "" : "cannot write " + out + ": " + problem;
}

std::string KeyFileProblem(const std::string& path) {
    // O_NONBLOCK keeps the open of a FIFO from hanging; a FIFO then fails the regular-file test.
    files::UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!f) return "cannot read the key file " + path + ": " + std::strerror(errno);
    struct stat st{};
    // A failed fstat is reported the same way as a file that is not regular.
    if (::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode)) return "the key file " + path + " is not a regular file";
    return "";
}

}  // namespace xmlsign
