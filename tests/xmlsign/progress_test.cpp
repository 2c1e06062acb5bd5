// Long work is not silent: signing or verifying an input over 10 MB prints one line per stage on
// standard error when that is a terminal, nothing with -q, and nothing into a pipe or a log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/support/built_tree.h"
#include "tests/support/key_file.h"
#include "tests/support/pty_screen.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::kBin;
using testing_support::kLib;
using testing_support::ShellQuote;


class XmlsignProgress : public ::testing::Test {
protected:
    // Runs once, before either test, so both tests share big.xml, the key files and pw; the quiet
    // test signs signed.xml again before it verifies it.
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir;
        // The base name signer gives the signer.p12 that SignCommand signs with and the signer.pem
        // that verify trusts.
        testing_support::MakeKeyFile(dir_->str() + "/signer", "Progress", "pw");
        testing_support::WriteFile(dir_->path() / "pw", "pw\n");
        std::string rows;
        // Each row is 56 bytes, so the loop stops after 205971 rows (11534376 bytes); with the 25
        // bytes of the statement tags the file is 11534401 bytes, and 11534401 / 1048576 rounds to
        // the 11.0 MB the first test expects.
        const std::string row = "<entry><payee>Ann</payee><amount>12.50</amount></entry>\n";
        while (rows.size() < 11 * 1024 * 1024) rows += row;
        testing_support::WriteFile(dir_->path() / "big.xml", "<statement>\n" + rows + "</statement>\n");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        std::string modules;
        for (const char* m : {"xmldom.so", "Base64Lib.so", "KeyFileSigner.so", "CommonDialog.so", "signer.so"})
            modules += " " + kLib + m;
        testing_support::RunOrThrow(kBin + "regsvr" + modules);
    }

    // The command's standard error on a terminal of its own (standard output goes to /dev/null);
    // *status its exit status.
    static std::string OnTerminal(const std::string& command, int* status) {
        // The shell first changes into the shared folder so relative names such as signer.p12,
        // big.xml and signed.xml resolve there, and it sends standard output to /dev/null so only
        // standard error reaches the terminal.
        const std::string line = "cd " + ShellQuote(dir_->str()) + " && CHEQUESIGN_UI=none " + command + " >/dev/null";
        testing_support::PtyChild child = testing_support::StartOnPty([&](int slave) {
            dup2(slave, STDERR_FILENO);
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails; _exit leaves the parent's exit handlers and buffers
            // alone in the child.
            _exit(127);
        });
        std::string out;
        // The 200 ms poll timeout lets the loop check the three-minute deadline even while the
        // child prints nothing.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{child.master, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(child.master, buffer, sizeof buffer);
            if (n <= 0) break;  // the child closed the terminal
            out.append(buffer, static_cast<std::size_t>(n));
        }
        *status = testing_support::WaitExit(child.pid);
        close(child.master);
        return out;
    }

    static std::string SignCommand(const std::string& extra) {
        // The "3<pw" redirection opens the password file on descriptor 3 for --password-fd 3;
        // extra, such as "-q", goes before the input name.
        return kBin + "xmlsign sign --key-file signer.p12 --password-fd 3 -o signed.xml " + extra + " big.xml 3<pw";
    }

    testing_support::ScopedPrefix prefix_;
    static testing_support::TempDir* dir_;
};

testing_support::TempDir* XmlsignProgress::dir_ = nullptr;

TEST_F(XmlsignProgress, ALargeInputShowsOneLinePerStageOnATerminal) {
    int status = -1;
    std::string err = OnTerminal(SignCommand(""), &status);
    ASSERT_EQ(status, 0) << err;
    const char* signStages[] = {"xmlsign: read 11.0 MB from big.xml\r\n",
                                "xmlsign: signing: the digest of the document, then the signature with the key file\r\n",
                                "xmlsign: writing the signed document to signed.xml\r\n"};
    // Each search starts where the previous stage was found, so the stages must appear in this
    // order; the terminal turns each \n into \r\n.
    std::size_t at = 0;
    for (const char* stage : signStages) {
        at = err.find(stage, at);
        EXPECT_NE(at, std::string::npos) << stage << "\n" << err;
    }

    err = OnTerminal(kBin + "xmlsign verify --trusted signer.pem signed.xml", &status);
    ASSERT_EQ(status, 0) << err;
    // Only the start of the read line is checked, so its size and file name are not pinned here.
    for (const char* stage : {"xmlsign: read ", "xmlsign: reading the document and checking its digest\r\n",
                              "xmlsign: checking the signature and the certificate\r\n"})
        EXPECT_NE(err.find(stage), std::string::npos) << stage << "\n" << err;
}

TEST_F(XmlsignProgress, QuietOrNotATerminalShowsNothing) {
    int status = -1;
    EXPECT_EQ(OnTerminal(SignCommand("-q"), &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(OnTerminal(kBin + "xmlsign verify --trusted signer.pem --quiet signed.xml", &status), "");
    EXPECT_EQ(status, 0);
    // Standard error into a pipe: a log gets no progress lines.
    testing_support::CommandResult r = testing_support::RunCommand(
        "cd " + ShellQuote(dir_->str()) + " && CHEQUESIGN_UI=none " + SignCommand("") + " 2>&1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

}  // namespace
