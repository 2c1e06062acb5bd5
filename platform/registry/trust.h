// Whether a file or directory of the prefix may be trusted: what it holds decides which modules
// a process loads, so it must belong to the current user or root and be writable by no one else.
#pragma once

#include <sys/stat.h>

#include <string>

namespace registry::detail {

// Empty when the file may be trusted, otherwise why not ("it is owned by user 1001, ...").
std::string DistrustReason(const struct stat& info);

// Tells the user, once per process and text, on standard error: the registry calls only return
// a number, and a refused prefix must say which path is at fault.
void ReportProblem(const std::string& text);

}  // namespace registry::detail
