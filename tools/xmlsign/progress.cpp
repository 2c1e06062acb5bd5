/*
 * Decides once, at construction, whether stage lines are shown, then prints each stage to standard
 * error and flushes it.
 */
#include "tools/xmlsign/progress.h"

#include <unistd.h>

#include <cstdio>

namespace xmlsign {

Progress::Progress(bool quiet, std::size_t inputSize)
    : shown_(!quiet && inputSize > kProgressBytes && ::isatty(STDERR_FILENO) == 1), bytes_(inputSize) {}

void Progress::Stage(const std::string& what) const {
    if (!shown_) return;
    std::fprintf(stderr, "xmlsign: %s\n", what.c_str());
    std::fflush(stderr);
}

std::string Progress::Size() const {
    char text[32];
    // Divides by 1048576, so 13107200 bytes gives "12.5 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes_) / (1024.0 * 1024.0));
    return text;
}

}  // namespace xmlsign
