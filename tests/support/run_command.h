// Running a command line through the shell from a test, for tools and helper programs.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

struct CommandResult {
    std::string out;  // standard output
    int status;       // exit status; -1 when the command could not run or was killed
};

// Runs the command line and collects its standard output (standard error is not captured).
CommandResult RunCommand(const std::string& commandLine);
// Runs it with standard error joined to the output; throws with that output when it fails.
std::string RunOrThrow(const std::string& commandLine);
// The text as one shell word.
std::string ShellQuote(const std::string& text);
// What a wait status says as one number, as a shell gives it: the exit status, or 128 + the signal
// that ended the program. Compared with EXPECT_EQ, a failure shows how the child ended.
int ExitCode(int waitStatus);
// Waits for the child: its exit status, 128 + the signal that ended it, or -1 when it cannot be
// waited for.
int WaitExit(pid_t pid);
// A path under the build tree, e.g. "lib/Signing.so".
std::string BuildPath(const std::string& relative);

}  // namespace testing_support
