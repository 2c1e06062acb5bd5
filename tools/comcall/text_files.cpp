#include "tools/comcall/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/unique_fd.h"
#include "platform/text/codepage.h"

namespace comcall {

bool ReadTextFile(const std::string& path, std::u16string* text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string utf8 = bytes.str();
    if (in.bad()) {
        *error = "cannot read " + path;
        return false;
    }
    if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);
    *text = text::FromUtf8(utf8);
    if (text::ToUtf8(*text) != utf8) {  // a byte sequence that is not UTF-8 does not come back
        *error = path + " is not UTF-8 text";
        return false;
    }
    return true;
}

bool WriteTextFile(const std::string& path, std::u16string_view text, std::string* error) {
    namespace fs = std::filesystem;
    const std::string utf8 = text::ToUtf8(text);
    const fs::path target(path);
    std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    files::UniqueFd fd(mkstemp(temp.data()));
    if (!fd) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    int failure = files::WriteAll(fd.get(), utf8);
    // The new file gets the permissions an ordinary one would, but never writable by group or
    // others, however open the umask.
    const mode_t mask = umask(0);
    umask(mask);
    if (failure == 0 && (fchmod(fd.get(), 0644 & ~mask) != 0 || fsync(fd.get()) != 0)) failure = errno;
    if (const int closeError = fd.close(); failure == 0) failure = closeError;
    if (failure == 0 && std::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
    if (failure == 0) return true;
    *error = "cannot write " + path + ": " + std::strerror(failure);
    unlink(temp.c_str());
    return false;
}

}  // namespace comcall
