// Text files opened for appending. A file is created when missing; every line goes to the end of
// the file with one write, so lines appended by several processes at once never interleave.
// A path is this platform's: "\" is a character of a name like any other.
// Failures raise run-time errors (runtime::Error) with the runtime's file error numbers.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/files/unique_fd.h"

namespace runtime {

// The mode a missing file is created with (the umask can only take more away).
inline constexpr mode_t kNewFileMode = 0644;

class AppendFile {
public:
    // A file still open when the object goes is closed; an error on that close is dropped.
    AppendFile() = default;

    // Opens the file for appending, closing the file held before.
    void Open(const std::string& path);
    bool IsOpen() const noexcept { return static_cast<bool>(fd_); }
    // Writes the text in the ANSI code page, then CR LF, with one write.
    void PrintLine(std::u16string_view text);
    // Writes the bytes as they are, with one write.
    void Write(std::string_view bytes);
    // Closes the file; nothing happens when none is open.
    void Close();

private:
    files::UniqueFd fd_;
};

}  // namespace runtime
