/*
 * Moves text between UTF-8 files and UTF-16. ReadText takes the bytes of a file or of standard
 * input, drops one leading byte order mark and decodes the rest. WriteStdout and WriteFileWhole
 * encode first, so a text holding an unpaired surrogate fails before anything is written. Each
 * failure comes back as a sentence in *error.
 */
#include "tools/xmlsign/text_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/files/unique_fd.h"
#include "platform/files/whole_file.h"
#include "platform/xml/utf.h"

namespace xmlsign {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::optional<std::string> Utf8Of(std::u16string_view text, std::string* error) {
    std::optional<std::string> utf8 = xmldom::Utf8Of(text);
    if (!utf8) *error = "the text holds an unpaired surrogate";
    return utf8;
}

}  // namespace

std::string DisplayName(const std::string& file) { return file == "-" ? "standard input" : file; }

std::optional<std::u16string> ReadText(const std::string& file, std::string* error) {
    files::UniqueFd opened;
    if (file != "-") {
        // O_CLOEXEC keeps the descriptor out of any program started by exec; UniqueFd closes it on
        // every return.
        opened.reset(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (!opened) return *error = "cannot read " + file + ": " + std::strerror(errno), std::nullopt;
    }
    // A file of any size: the parser, not the reader, says what is too large.
    files::ReadResult read = files::ReadAll(file == "-" ? STDIN_FILENO : opened.get(), SIZE_MAX);
    if (read.error != 0)
        return *error = "cannot read " + DisplayName(file) + ": " + std::strerror(read.error), std::nullopt;
    std::string_view view(read.bytes);
    // Only one mark, and only at the very start, is dropped; a mark further on stays in the text
    // as a character.
    if (view.starts_with(kUtf8Bom)) view.remove_prefix(kUtf8Bom.size());
    std::optional<std::u16string> text = xmldom::Utf16Of(view);
    if (!text) *error = DisplayName(file) + " is not UTF-8 text";
    return text;
}

bool WriteStdout(std::u16string_view text, std::string* error) {
    std::optional<std::string> utf8 = Utf8Of(text, error);
    // Nothing is written when encoding fails.
    if (!utf8) return false;
    if (const int failure = files::WriteAll(STDOUT_FILENO, *utf8); failure != 0)
        return *error = std::string("cannot write standard output: ") + std::strerror(failure), false;
    return true;
}

bool WriteFileWhole(const std::string& path, std::u16string_view text, std::string* error) {
    std::optional<std::string> utf8 = Utf8Of(text, error);
    // From here on the mode is 0644 less the umask: umask 027 gives 0640, and umask 0 gives 0644.
    if (!utf8) return false;
    // A signed document is no secret: the usual mode, but never writable by group or others,
    // however open the umask.
    if (const int failure = files::WriteFileWhole(path, *utf8, 0644 & ~files::CurrentUmask()); failure != 0)
        return *error = "cannot write " + path + ": " + std::strerror(failure), false;
    return true;
}

}  // namespace xmlsign
