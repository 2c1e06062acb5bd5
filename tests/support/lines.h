// A text as its lines and back, for logs and scripts that tests read and write.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// The lines of text, without their line ends.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines, each ended with "\n".
inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

}  // namespace testing_support
