#include "tools/xmlsign/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <sstream>

#include "platform/xml/utf.h"

namespace xmlsign {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;  // a write that takes nothing will not take more later
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::optional<std::string> Utf8Of(std::u16string_view text, std::string* error) {
    std::optional<std::string> utf8 = xmldom::Utf8Of(text);
    if (!utf8) *error = "the text holds an unpaired surrogate";
    return utf8;
}

}  // namespace

std::string DisplayName(const std::string& file) { return file == "-" ? "standard input" : file; }

std::optional<std::u16string> ReadText(const std::string& file, std::string* error) {
    std::string bytes;
    if (file == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        bytes = all.str();
        if (std::cin.bad()) return *error = "cannot read standard input", std::nullopt;
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) return *error = "cannot read " + file + ": " + std::strerror(errno), std::nullopt;
        std::ostringstream all;
        all << in.rdbuf();
        if (in.bad()) return *error = "cannot read " + file + ": " + std::strerror(errno), std::nullopt;
        bytes = std::move(all).str();
    }
    std::string_view view(bytes);
    if (view.starts_with(kUtf8Bom)) view.remove_prefix(kUtf8Bom.size());
    std::optional<std::u16string> text = xmldom::Utf16Of(view);
    if (!text) *error = DisplayName(file) + " is not UTF-8 text";
    return text;
}

bool WriteStdout(std::u16string_view text, std::string* error) {
    std::optional<std::string> utf8 = Utf8Of(text, error);
    if (!utf8) return false;
    if (!WriteAll(STDOUT_FILENO, *utf8)) return *error = std::string("cannot write standard output: ") + std::strerror(errno), false;
    return true;
}

bool WriteFileWhole(const std::string& path, std::u16string_view text, std::string* error) {
    std::optional<std::string> utf8 = Utf8Of(text, error);
    if (!utf8) return false;
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return *error = "cannot write in " + folder.string() + ": " + std::strerror(errno), false;
    // mkstemp makes the file owner-only; a signed document is no secret, so it gets the usual mode,
    // but never writable by group or others, however open the umask.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0644 & ~mask);
    bool ok = WriteAll(fd, *utf8) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) ok = false, savedErrno = errno;
    if (ok && ::rename(pattern.c_str(), path.c_str()) != 0) ok = false, savedErrno = errno;
    if (!ok) {
        ::unlink(pattern.c_str());
        *error = "cannot write " + path + ": " + std::strerror(savedErrno);
    }
    return ok;
}

}  // namespace xmlsign
