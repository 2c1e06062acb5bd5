/*
 * Appends transcript lines to the file named by the log variable and reports problems to both that
 * file and stderr. Quote turns text into a double-quoted string with escapes, so that a quoted
 * value stays on one line.
 */
#include "platform/ui/transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/unique_fd.h"

namespace ui::transcript {

std::string Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Other control bytes and DEL become \xNN: 0x1B becomes \x1B. Bytes from 0x80 up
                // are copied as they are, so UTF-8 passes unchanged.
                if (u < 0x20 || u == 0x7F) {
                    char hex[5];
                    // Five bytes hold the backslash, x, two hex digits and the NUL.
                    std::snprintf(hex, sizeof hex, "\\x%02X", u);
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

void Append(std::string_view line) {
    const char* path = std::getenv(kLogVariable);
    // With the variable unset or empty, nothing is logged.
    if (path == nullptr || *path == '\0') return;
    try {
        std::string entry(line);
        entry += '\n';
        // One write of the whole line with O_APPEND, so that lines of several processes that
        // share a transcript do not interleave.
        files::UniqueFd fd(::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
        if (!fd) {
            std::fprintf(stderr, "chequesign ui: cannot open transcript %s: %s\n", path, std::strerror(errno));
            return;
        }
        // A failure on close is reported the same way as a failed write.
        if (files::WriteAll(fd.get(), entry) != 0 || fd.close() != 0)
            std::fprintf(stderr, "chequesign ui: cannot write transcript %s\n", path);
    } catch (...) {
        // Building the entry can throw on allocation; the failure is reported and never reaches
        // the caller.
        std::fprintf(stderr, "chequesign ui: out of memory writing the transcript\n");
    }
}

void Problem(std::string_view line) {
    Append(line);
    // The precision bounds the output because a string_view need not end in NUL.
    std::fprintf(stderr, "chequesign ui: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace ui::transcript
