// Reading a text from a file or standard input, and writing one so that no half file is ever left.
// Files are UTF-8; a UTF-8 byte order mark is skipped.
#pragma once

#include <optional>
#include <string>

namespace xmlsign {

// The name a message uses for FILE ("standard input" for "-").
std::string DisplayName(const std::string& file);
// The text of FILE, or of standard input for "-"; nullopt with *error set when it cannot be read
// or is not UTF-8.
std::optional<std::u16string> ReadText(const std::string& file, std::string* error);
// Writes the text as UTF-8 to standard output.
bool WriteStdout(std::u16string_view text, std::string* error);
// Writes the text as UTF-8 to a temporary file beside path and renames it over path, so path
// holds either its old content or the whole new text; a symbolic link stands for the file it
// names, and a device or FIFO is written into (files::WriteFileWhole). false with *error when
// that fails; the temporary file is then gone.
bool WriteFileWhole(const std::string& path, std::u16string_view text, std::string* error);

}  // namespace xmlsign
