// Temporary files that a process makes in its current directory and another component then opens
// by name. Between the write and the read nobody but the user (or root) may be able to put other
// bytes under that name, so the folder must not let other users rename, replace or remove its
// entries.
#pragma once

#include <string>

namespace files {

// Empty when only the current user or root can change the entries of the current directory: it
// is owned by one of them, and either neither its group nor others can write it, or it is sticky
// (others then cannot rename or remove a file of ours). Otherwise the reason, naming the folder.
std::string CurrentDirectoryRisk();

// True when name, not followed if it is a link, still is the regular file open as fd (same device
// and inode).
bool NameStillOpensFile(const char* name, int fd);

}  // namespace files
