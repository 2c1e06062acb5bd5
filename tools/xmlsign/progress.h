// Progress of long work on standard error, one line per stage, so that signing or verifying a
// large input is not silent: only when standard error is a terminal (a log or a pipe gets
// nothing), the input is larger than kProgressBytes, and -q was not given.
#pragma once

#include <cstddef>
#include <string>

namespace xmlsign {

inline constexpr std::size_t kProgressBytes = 10 * 1024 * 1024;

class Progress {
public:
    // inputSize: the size of the input read, in characters (its bytes, for the usual ASCII XML).
    Progress(bool quiet, std::size_t inputSize);
    // "xmlsign: what" on a line of its own, when progress is shown.
    void Stage(const std::string& what) const;
    // The input's size for a message: "12.5 MB".
    std::string Size() const;

private:
    bool shown_;
    std::size_t bytes_;
};

}  // namespace xmlsign
