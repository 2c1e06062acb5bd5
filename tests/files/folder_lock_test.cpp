// The lock that processes working on fixed file names in one folder share: it excludes other
// processes and other holders in this one, waits a bounded time, refuses a lock file it cannot
// trust, and leaves no file behind.
#include "platform/files/folder_lock.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using files::FolderLock;

class FolderLockTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    std::string lockPath = (dir.path() / "names.lock").string();
};

TEST_F(FolderLockTest, ASecondHolderWaitsInVainWhileTheFirstHoldsIt) {
    std::string error;
    {
        FolderLock first = FolderLock::Take(lockPath, 0ms, &error);
        ASSERT_TRUE(first) << error;
        EXPECT_EQ(testing_support::FileMode(lockPath), 0600);
        FolderLock second = FolderLock::Take(lockPath, 50ms, &error);
        EXPECT_FALSE(second);
        EXPECT_EQ(error, "the lock file \"" + lockPath + "\" was not let go by its holder within 50 ms");
    }
    EXPECT_FALSE(fs::exists(lockPath));  // the holder took it away
    FolderLock again = FolderLock::Take(lockPath, 0ms, &error);
    EXPECT_TRUE(again) << error;
}

TEST_F(FolderLockTest, LockFilesThatCannotBeTrustedAreRefused) {
    const fs::path victim = dir.path() / "victim";
    testing_support::WriteFile(victim, "keep");
    struct Case {
        const char* name;
        void (*make)(const fs::path& lock, const fs::path& victim);
        const char* reason;
    } cases[] = {
        {"a link to a file", [](const fs::path& l, const fs::path& v) { fs::create_symlink(v, l); },
         "is a symbolic link, which is not followed"},
        {"a dangling link", [](const fs::path& l, const fs::path& v) { fs::create_symlink(v.string() + "2", l); },
         "is a symbolic link, which is not followed"},
        {"a FIFO", [](const fs::path& l, const fs::path&) { ASSERT_EQ(mkfifo(l.c_str(), 0600), 0); },
         "is not a regular file"},
        {"a folder", [](const fs::path& l, const fs::path&) { fs::create_directory(l); }, "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(lockPath, victim);
        std::string error;
        EXPECT_FALSE(FolderLock::Take(lockPath, 0ms, &error));
        EXPECT_EQ(error.rfind("the lock file \"" + lockPath + "\" " + c.reason, 0), 0u) << error;
        EXPECT_EQ(testing_support::ReadFile(victim), "keep");
        EXPECT_FALSE(fs::exists(victim.string() + "2"));
        fs::remove(lockPath);
    }
    if (geteuid() == 0) {  // only root can give a file away
        testing_support::WriteFile(lockPath, "");
        ASSERT_EQ(chown(lockPath.c_str(), 4242, 4242), 0);
        std::string error;
        EXPECT_FALSE(FolderLock::Take(lockPath, 0ms, &error));
        EXPECT_NE(error.find("belongs to user 4242"), std::string::npos) << error;
    }
}

// Processes that read, change and write back a counter under the lock lose no update: the lock
// excludes them from each other also while holders remove the lock file and others open it anew.
TEST_F(FolderLockTest, ProcessesTakeTurns) {
    const fs::path counter = dir.path() / "counter";
    testing_support::WriteFile(counter, "0");
    constexpr int kProcesses = 4;
    constexpr int kRounds = 100;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int r = 0; r < kRounds; ++r) {
                std::string error;
                FolderLock lock = FolderLock::Take(lockPath, 10s, &error);
                if (!lock) _exit(1);
                const int value = std::stoi(testing_support::ReadFile(counter));
                testing_support::WriteFile(counter, std::to_string(value + 1));
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(testing_support::ExitCode(status), 0);
    }
    EXPECT_EQ(testing_support::ReadFile(counter), std::to_string(kProcesses * kRounds));
    EXPECT_FALSE(fs::exists(lockPath));
}

}  // namespace
