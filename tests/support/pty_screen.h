// Reading what a child process shows on a pseudo-terminal, for tests of the terminal backend.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace testing_support {

// Reads from the terminal's master side into out until `until` shows up; false when the child
// closed the terminal or ten seconds passed first.
bool ReadUntil(int master, std::string& out, const std::string& until);

// A child process on a new pseudo-terminal: run(slave) is the child's whole life (it ends with
// _exit); the parent keeps the master side. Throws when the terminal or the process cannot be made.
struct PtyChild {
    pid_t pid;
    int master;
};
PtyChild StartOnPty(const std::function<void(int slave)>& run);

}  // namespace testing_support
