/*
 * Deletes one file through unlink and maps the failure's errno onto the runtime's error numbers.
 */
#include "platform/runtime/kill.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/runtime/error.h"
#include "platform/text/utf8.h"

namespace runtime {

void Kill(std::u16string_view path) {
    const std::string name = text::ToUtf8(path);
    // unlink reads a C string, so a name with an embedded NUL would be cut short; it is refused
    // with 52.
    if (name.empty() || name.find('\0') != std::string::npos) Raise(kErrBadFileNameOrNumber);
    if (::unlink(name.c_str()) == 0) return;
    switch (errno) {
        case ENOENT: Raise(kErrFileNotFound);
        case ENOTDIR: Raise(kErrPathNotFound);
        case EACCES:
        case EPERM:
        case EROFS: Raise(kErrPermissionDenied);
        default: Raise(kErrPathFileAccess);
    }
}

}  // namespace runtime
