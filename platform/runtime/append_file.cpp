#include "platform/runtime/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime/error.h"
#include "platform/text/codepage.h"

namespace runtime {

namespace {

LONG OpenErrorNumber(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return kErrPathNotFound;
        case EMFILE:
        case ENFILE: return kErrTooManyFiles;
        case ENOSPC:
        case EDQUOT: return kErrDiskFull;
        case ENOMEM: return kErrOutOfMemory;
        default: return kErrPathFileAccess;
    }
}

LONG WriteErrorNumber(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return kErrDiskFull;
        case EBADF: return kErrBadFileNameOrNumber;
        default: return kErrDeviceIO;
    }
}

// A write that stopped part way (a full disk, a file size limit) leaves no part of its line:
// the bytes it appended are cut off again, unless another writer has appended after them.
void DropPartialLine(int fd, std::size_t written) {
    if (written == 0) return;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat st {};
    if (end < static_cast<off_t>(written) || ::fstat(fd, &st) != 0 || st.st_size != end) return;
    // A cut that fails leaves the part; the write's own error is raised either way.
    if (::ftruncate(fd, end - static_cast<off_t>(written)) != 0) return;
}

}  // namespace

void AppendFile::Open(const std::string& path) {
    Close();
    // A new file gets 0644 whatever the umask: others may read a log, never write it.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kNewFileMode);
    if (fd < 0) Raise(OpenErrorNumber(errno));
    fd_.reset(fd);
}

void AppendFile::PrintLine(std::u16string_view text) {
    std::string line = text::ToAnsi(text);
    line += "\r\n";
    Write(line);
}

void AppendFile::Write(std::string_view bytes) {
    if (!fd_) Raise(kErrBadFileNameOrNumber);
    // A regular file takes the whole buffer in one write; more writes only follow an interrupted
    // or short one.
    std::size_t written = 0;
    if (const int error = files::WriteAll(fd_.get(), bytes, &written); error != 0) {
        DropPartialLine(fd_.get(), written);
        Raise(WriteErrorNumber(error));
    }
}

void AppendFile::Close() {
    if (const int error = fd_.close(); error != 0 && error != EINTR) Raise(WriteErrorNumber(error));
}

}  // namespace runtime
