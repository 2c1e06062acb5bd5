/*
 * Shell helpers for tests. RunCommand runs a line through popen and gathers its output, and
 * RunOrThrow builds on it. ExitCode turns a wait status into one shell-style number, which
 * WaitExit also gives.
 */
#include "tests/support/run_command.h"

#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>

namespace testing_support {

CommandResult RunCommand(const std::string& commandLine) {
    CommandResult result{"", -1};
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    int raw = pclose(pipe);
    // pclose gives a wait status; a death by signal or a failed pclose becomes -1, so 0 means only
    // a normal zero exit.
    result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::string RunOrThrow(const std::string& commandLine) {
    CommandResult r = RunCommand(commandLine + " 2>&1");
    if (r.status != 0) throw std::runtime_error("command failed: " + commandLine + "\n" + r.out);
    return r.out;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // Each quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int ExitCode(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

int WaitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return ExitCode(status);
}

std::string BuildPath(const std::string& relative) { return std::string(CS_BUILD_DIR) + "/" + relative; }

}  // namespace testing_support
