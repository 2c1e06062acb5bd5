/*
 * Reads one line of a secret, from an open descriptor or from a file owned by this user with no
 * group or other permission bits. Both paths end in ReadLine, which wipes any earlier text and
 * reads single bytes up to a newline or end of input, at most kMaxSecret of them. The text is
 * wiped again when the Secret is destroyed.
 */
#include "tools/xmlsign/secret_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/unique_fd.h"
#include "platform/secret/wipe.h"

namespace xmlsign {

namespace {

// Longer than any PIN or password a person types; a longer line is a wrong file.
constexpr std::size_t kMaxSecret = 1024;

std::string Octal(mode_t mode) {
    char text[8];
    // Keeps the permission, setuid, setgid and sticky bits only, so a regular file's mode 0100644
    // prints as "0644".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

Secret::~Secret() { secret::Wipe(text_); }

bool Secret::ReadLine(int fd, const std::string& source, std::string* error) {
    secret::Wipe(text_);
    text_.reserve(kMaxSecret + 1);  // never grows, so never leaves a copy in freed storage
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);  // byte by byte: nothing past the line is taken
        // A read interrupted by a signal is retried instead of failing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return *error = "cannot read the secret from " + source + ": " + std::strerror(errno), false;
        // End of input also ends the line, so a file without a final newline still gives its text,
        // and an empty input gives "" and true.
        if (n == 0 || c == '\n') break;
        // The check comes before the push, so a line of exactly 1024 bytes is accepted and the
        // 1025th byte fails.
        if (text_.size() == kMaxSecret) {
            secret::Wipe(text_);
            return *error = source + " holds a line longer than " + std::to_string(kMaxSecret) + " bytes", false;
        }
        text_.push_back(c);
    }
    secret::Wipe(&c, sizeof c);
    // Drops the carriage return of a CRLF line end.
    if (!text_.empty() && text_.back() == '\r') text_.pop_back();
    return true;
}

bool Secret::ReadFd(int fd, std::string* error) {
    struct stat st{};
    // fstat only confirms that the descriptor is open; a negative number is refused before the
    // call.
    if (fd < 0 || ::fstat(fd, &st) != 0) return *error = "descriptor " + std::to_string(fd) + " is not open", false;
    return ReadLine(fd, "descriptor " + std::to_string(fd), error);
}

bool Secret::ReadFile(const std::string& path, std::string* error) {
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer, and the
    // S_ISREG test then refuses it.
    files::UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!f) return *error = "cannot read " + path + ": " + std::strerror(errno), false;
    struct stat st{};
    // The checks use fstat on the descriptor that is then read, not the path, so they describe the
    // file actually read.
    if (::fstat(f.get(), &st) != 0) return *error = "cannot examine " + path + ": " + std::strerror(errno), false;
    if (!S_ISREG(st.st_mode)) return *error = path + " is not a regular file", false;
    if (st.st_uid != ::geteuid())
        return *error = path + " belongs to user " + std::to_string(st.st_uid) + ", not to you", false;
    // Any group or other bit fails, so modes 0640 and 0604 are refused and 0600 and 0400 pass.
    if ((st.st_mode & 077) != 0)
        return *error = path + " can be read or changed by other users (mode " + Octal(st.st_mode) +
                        "); make it readable by you alone: chmod 600 " + path,
               false;
    return ReadLine(f.get(), path, error);
}

}  // namespace xmlsign
