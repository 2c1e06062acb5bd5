// One owner for a file descriptor, and whole reads and writes through it.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace files {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Hands the descriptor over; the owner holds none afterwards.
    int release() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor held (an error of that close is dropped) and takes fd.
    void reset(int fd = -1) noexcept;
    // Closes now: 0, or the errno of a failed close (which can be the first sign of a failed write).
    int close() noexcept;

private:
    int fd_ = -1;
};

// Writes every byte, retrying interrupted and short writes: 0, or the errno of the failure. A write
// that takes nothing would never make progress and counts as a full disk (ENOSPC). *written (when
// given) becomes the number of bytes written, also on failure.
int WriteAll(int fd, std::span<const char> bytes, std::size_t* written = nullptr);

struct ReadResult {
    int error = 0;  // 0, or the errno of the failure; EFBIG when there is more than the limit
    std::string bytes;
};

// Reads to the end of the file, retrying interrupted reads. At most limit bytes are taken.
ReadResult ReadAll(int fd, std::size_t limit);

}  // namespace files
