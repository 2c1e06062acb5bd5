// A PIN or password given to xmlsign sign without a person: read from an open file descriptor or
// from a file that only its owner can read, never from the command line, and held in memory that
// is wiped when it goes.
#pragma once

#include <string>

namespace xmlsign {

// The secret text; wiped when it goes. Neither copied nor moved, so no copy is left behind.
class Secret {
public:
    Secret() = default;
    ~Secret();
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const std::string& text() const { return text_; }
    // Reads the first line (without its line end) of descriptor fd; false with *error when it
    // cannot be read or the line is longer than a password can be.
    bool ReadFd(int fd, std::string* error);
    // The same from a regular file that belongs to this user and that no other user can read or
    // change (like ssh, mode 0600 or 0400).
    bool ReadFile(const std::string& path, std::string* error);

private:
    bool ReadLine(int fd, const std::string& source, std::string* error);

    std::string text_;
};

}  // namespace xmlsign
