#include "tools/comcall/text_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/files/whole_file.h"
#include "platform/text/utf8.h"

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
    // The permissions an ordinary new file gets, but never writable by group or others, however
    // open the umask.
    const int failure = files::WriteFileWhole(path, text::ToUtf8(text), 0644 & ~files::CurrentUmask());
    if (failure == 0) return true;
    *error = "cannot write " + path + ": " + std::strerror(failure);
    return false;
}

}  // namespace comcall
