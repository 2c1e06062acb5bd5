// Writing a file whole: whoever reads it sees its old content or all of the new, never a part.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace files {

// What a path given for an output stands for.
enum class OutputTarget {
    // As a shell's "> FILE": a symbolic link stands for the file it names, which is replaced; a
    // character device, FIFO or socket is written into as it is and never replaced.
    Follow,
    // The name itself: whatever it is now (a link, a device), a new regular file takes its place.
    Name,
};

// Writes bytes to path. A regular file (or none yet) is replaced: the bytes go into a new file
// beside it with the permission bits mode, are flushed to disk, and the new file is renamed over
// the old. The new file is removed when writing fails, and when SIGINT or SIGTERM ends the process
// meanwhile. 0, or the errno of the failure (EISDIR for a folder, ELOOP for a cycle of links).
int WriteFileWhole(const std::string& path, std::string_view bytes, mode_t mode,
                   OutputTarget target = OutputTarget::Follow);

// The process's file mode creation mask.
mode_t CurrentUmask();

}  // namespace files
