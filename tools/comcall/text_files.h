// The text files comcall reads arguments from and writes results to, in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace comcall {

// The file's text; a leading byte order mark is dropped. false with a message naming the file
// when it cannot be read or is not UTF-8.
bool ReadTextFile(const std::string& path, std::u16string* text, std::string* error);

// Writes the text to a new file in the same folder and renames it over path, so that a failure
// never leaves half a file; a symbolic link stands for the file it names, and a device or FIFO is
// written into (files::WriteFileWhole). false with a message naming the file.
bool WriteTextFile(const std::string& path, std::u16string_view text, std::string* error);

}  // namespace comcall
