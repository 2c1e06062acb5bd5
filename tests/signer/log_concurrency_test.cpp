// Two processes logging to the same error log and trace log at once: every line arrives whole
// and none is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>

#include "signer/globals.h"
#include "signer/modGeneral.h"
#include "tests/signer/signer_fixture.h"
#include "tests/support/run_command.h"

namespace {

using namespace signer;

constexpr int kLines = 10000;

// A line long enough that two interleaved writes could not look whole.
std::u16string Message(char writer, int i) {
    std::string text = std::string(1, writer) + " " + std::to_string(i) + " " + std::string(150, writer);
    return std::u16string(text.begin(), text.end());
}

bool WriteLines(char writer) {
    gblnTrace = true;
    if (!modGeneral::TraceOpen()) return false;
    for (int i = 0; i < kLines; ++i) {
        modGeneral::LogError(1000 + i, Message(writer, i));
        if (!modGeneral::TraceWrite(Message(writer, i))) return false;
    }
    return modGeneral::TraceClose();
}

// Counts the writers' lines of a log; a line that is not one of them is kept in *foreign.
std::map<char, int> CountLines(const std::string& log, const std::string& before, const std::string& after,
                               std::string* foreign) {
    std::map<char, int> next;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t start = line.find(before);
        bool ok = false;
        if (start != std::string::npos && !line.empty() && line.back() == '\r') {
            const std::string rest = line.substr(start + before.size());
            const char writer = rest.empty() ? '?' : rest[0];
            if (writer == 'A' || writer == 'B') {
                const std::u16string message = Message(writer, next[writer]);
                const std::string expected(message.begin(), message.end());
                if (rest == expected + after + "\r") {
                    ++next[writer];  // in order for each writer, whatever the interleaving
                    ok = true;
                }
            }
        }
        if (!ok && line.find("Tracing for this iteration") == std::string::npos &&
            line.find_first_not_of("-\r") != std::string::npos && foreign->size() < 500)
            *foreign += line + "\n";
    }
    return next;
}

using SignerLogsShared = SignerTest;

TEST_F(SignerLogsShared, TwoProcessesLoseNoLineAndSplitNone) {
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) _exit(WriteLines(w == 0 ? 'A' : 'B') ? 0 : 1);
    }
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_EQ(testing_support::ExitCode(status), 0);
    }

    std::string foreign;
    // Error-log lines: "<date> <time> <code>   <description>" in quotes; trace lines: "<date> <time> <text>".
    std::map<char, int> errors = CountLines(ErrorLog(), "   ", "\"", &foreign);
    std::map<char, int> traces = CountLines(TraceLog(), "17:05:09 ", "", &foreign);
    EXPECT_EQ(kLines, errors['A']);
    EXPECT_EQ(kLines, errors['B']);
    EXPECT_EQ(kLines, traces['A']);
    EXPECT_EQ(kLines, traces['B']);
    EXPECT_EQ("", foreign);
}

}  // namespace
