#include "platform/files/unique_fd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace files {

void UniqueFd::reset(int fd) noexcept {
    const int old = fd_;
    fd_ = fd;
    if (old >= 0) ::close(old);
}

int UniqueFd::close() noexcept {
    if (fd_ < 0) return 0;
    // On Linux the descriptor is gone even when close is interrupted, so it is never retried.
    return ::close(release()) == 0 ? 0 : errno;
}

int WriteAll(int fd, std::span<const char> bytes, std::size_t* written) {
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (written != nullptr) *written = done;
    return error;
}

ReadResult ReadAll(int fd, std::size_t limit) {
    ReadResult result;
    // A regular file's size is known: one allocation, no copies left behind by growing.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        result.bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = {errno, {}};
            return result;
        }
        if (n == 0) return result;
        if (static_cast<std::size_t>(n) > limit - result.bytes.size()) {
            result = {EFBIG, {}};
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace files
