#include "components/base64lib/base64_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/unique_fd.h"

namespace base64lib {
namespace {

constexpr DWORD kErrorFileNotFound = 2;
constexpr DWORD kErrorPathNotFound = 3;
constexpr DWORD kErrorAccessDenied = 5;
constexpr DWORD kErrorWriteFault = 29;
constexpr DWORD kErrorReadFault = 30;
constexpr DWORD kErrorFileTooLarge = 223;

// The platform's code for a failed system call.
HRESULT FromErrno(int error, DWORD fallback) {
    switch (error) {
        case ENOENT: return HRESULT_FROM_WIN32(kErrorFileNotFound);
        case ENOTDIR: return HRESULT_FROM_WIN32(kErrorPathNotFound);
        case EACCES: case EPERM: case EISDIR: case EROFS: return HRESULT_FROM_WIN32(kErrorAccessDenied);
        default: return HRESULT_FROM_WIN32(fallback);
    }
}

FileResult Failure(HRESULT hr, const std::string& what, const std::string& path, int error) {
    return {hr, what + " \"" + path + "\": " + (error ? std::strerror(error) : "too large")};
}

}  // namespace

FileResult ReadWholeFile(const std::string& path, std::string* bytes) {
    bytes->clear();
    // Non-blocking, so that a FIFO named here is refused below instead of waiting for a writer. A
    // symbolic link as the last part of the name is refused: a caller that wrote the file may
    // read back its bytes only, not those of whatever a link put in its place points at.
    files::UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!f && errno == ELOOP) return {HRESULT_FROM_WIN32(kErrorAccessDenied), "a symbolic link: \"" + path + "\""};
    if (!f) return Failure(FromErrno(errno, kErrorReadFault), "cannot open", path, errno);
    struct stat st{};
    if (::fstat(f.get(), &st) != 0) return Failure(FromErrno(errno, kErrorReadFault), "cannot read", path, errno);
    if (!S_ISREG(st.st_mode))
        return {HRESULT_FROM_WIN32(kErrorAccessDenied), "not a regular file: \"" + path + "\""};
    if (st.st_size > kMaxFileBytes) return Failure(HRESULT_FROM_WIN32(kErrorFileTooLarge), "cannot read", path, 0);
    files::ReadResult read = files::ReadAll(f.get(), static_cast<std::size_t>(kMaxFileBytes));
    if (read.error == EFBIG)  // grew while being read
        return Failure(HRESULT_FROM_WIN32(kErrorFileTooLarge), "cannot read", path, 0);
    if (read.error != 0) return Failure(FromErrno(read.error, kErrorReadFault), "cannot read", path, read.error);
    *bytes = std::move(read.bytes);
    return {};
}

FileResult WriteWholeFile(const std::string& path, const std::string& bytes) {
    // A new file is never writable by group or others, whatever the umask.
    files::UniqueFd f(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!f) return Failure(FromErrno(errno, kErrorWriteFault), "cannot create", path, errno);
    int error = files::WriteAll(f.get(), bytes);
    if (const int closeError = f.close(); error == 0) error = closeError;
    if (error != 0) return Failure(FromErrno(error, kErrorWriteFault), "cannot write", path, error);
    return {};
}

}  // namespace base64lib
