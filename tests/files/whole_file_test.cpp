// Writing a file whole: what each kind of existing path becomes, the new file's mode, failures
// that leave the old file and no temporary one, and an interrupted write.
#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using files::OutputTarget;
using files::WriteFileWhole;
using testing_support::ReadFile;
using testing_support::WriteFile;

class WholeFile : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    fs::path out = dir.path() / "out.txt";

    // Nothing but these names in the folder: no temporary file stayed.
    void ExpectOnly(std::initializer_list<const char*> names) {
        std::set<std::string> expected(names.begin(), names.end()), found;
        for (const auto& entry : fs::directory_iterator(dir.path())) found.insert(entry.path().filename().string());
        EXPECT_EQ(found, expected);
    }
    ino_t Inode(const fs::path& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST_F(WholeFile, ARegularFileIsReplacedWithTheGivenMode) {
    ASSERT_EQ(WriteFileWhole(out.string(), "new", 0640), 0);
    EXPECT_EQ(ReadFile(out), "new");
    EXPECT_EQ(testing_support::FileMode(out), 0640);

    const ino_t before = Inode(out);
    ASSERT_EQ(WriteFileWhole(out.string(), "newer", 0600), 0);
    EXPECT_EQ(ReadFile(out), "newer");
    EXPECT_EQ(testing_support::FileMode(out), 0600);
    EXPECT_NE(Inode(out), before);  // a new file took the name: a reader of the old one saw it whole
    ExpectOnly({"out.txt"});
}

TEST_F(WholeFile, ALinkStandsForTheFileItNamesUnlessTheNameItselfIsMeant) {
    const fs::path target = dir.path() / "target.txt";
    WriteFile(target, "old");
    fs::create_symlink("target.txt", dir.path() / "hop");
    fs::create_symlink("hop", out);  // a chain of relative links
    ASSERT_EQ(WriteFileWhole(out.string(), "through", 0644), 0);
    EXPECT_TRUE(fs::is_symlink(out));
    EXPECT_EQ(ReadFile(target), "through");

    fs::create_symlink("missing.txt", dir.path() / "dangling");
    ASSERT_EQ(WriteFileWhole((dir.path() / "dangling").string(), "made", 0644), 0);
    EXPECT_EQ(ReadFile(dir.path() / "missing.txt"), "made");

    ASSERT_EQ(WriteFileWhole(out.string(), "here", 0600, OutputTarget::Name), 0);
    EXPECT_FALSE(fs::is_symlink(out));
    EXPECT_EQ(ReadFile(out), "here");
    EXPECT_EQ(ReadFile(target), "through");
    ExpectOnly({"out.txt", "target.txt", "hop", "dangling", "missing.txt"});

    fs::create_symlink("loop", dir.path() / "loop");
    EXPECT_EQ(WriteFileWhole((dir.path() / "loop").string(), "x", 0644), ELOOP);
}

TEST_F(WholeFile, DevicesAndFifosAreWrittenIntoNeverReplaced) {
    ASSERT_EQ(WriteFileWhole("/dev/null", "discarded", 0644), 0);
    struct stat st {};
    ASSERT_EQ(::lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::future<std::string> reader = std::async(std::launch::async, [&] { return ReadFile(fifo); });
    ASSERT_EQ(WriteFileWhole(fifo.string(), "through the pipe", 0644), 0);
    EXPECT_EQ(reader.get(), "through the pipe");
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Meant as a name, the FIFO gives way to a file.
    ASSERT_EQ(WriteFileWhole(fifo.string(), "file", 0600, OutputTarget::Name), 0);
    EXPECT_EQ(ReadFile(fifo), "file");
    EXPECT_EQ(WriteFileWhole(dir.str(), "x", 0644), EISDIR);
}

TEST_F(WholeFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryOne) {
    WriteFile(out, "old");
    EXPECT_EQ(WriteFileWhole((dir.path() / "no" / "such.txt").string(), "x", 0644), ENOENT);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        _exit(WriteFileWhole(out.string(), "far more than four bytes", 0644) == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(testing_support::ExitCode(status), 0);
    EXPECT_EQ(ReadFile(out), "old");
    ExpectOnly({"out.txt"});
}

// SIGTERM while the temporary file is being written removes it before the process ends as the
// signal's default says. The child writes a large file again and again until the signal comes.
TEST_F(WholeFile, TheTemporaryFileGoesWhenTheProcessIsTerminated) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string bytes(64 << 20, 'x');
        if (write(ready[1], "y", 1) != 1) _exit(2);
        for (;;) WriteFileWhole(out.string(), bytes, 0644);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    // Terminated once a temporary file is there.
    bool seen = false;
    for (int i = 0; i < 20000 && !seen; ++i) {
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().starts_with(".out.txt.")) seen = true;
        if (!seen) usleep(100);
    }
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(seen);
    EXPECT_EQ(testing_support::ExitCode(status), 128 + SIGTERM);
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".out.txt.")) << entry.path();
}

}  // namespace
