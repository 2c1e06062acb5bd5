// Reading what a child process shows on a pseudo-terminal, for tests of the terminal backend.
#pragma once

#include <string>

namespace testing_support {

// Reads from the terminal's master side into out until `until` shows up; false when the child
// closed the terminal or ten seconds passed first.
bool ReadUntil(int master, std::string& out, const std::string& until);

}  // namespace testing_support
