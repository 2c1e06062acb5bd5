// The hive under load and under a kill: eight processes registering, unregistering and adding
// values at once, and a writer killed while its new hive is being written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/types.h"
#include "platform/com_services/registration.h"
#include "platform/registry/hive.h"
#include "platform/registry/hive_text.h"
#include "platform/registry/registry.h"
#include "tests/registry/registry_helpers.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

using namespace registry_test;

namespace {

namespace fs = std::filesystem;

// The hive file as it stands is a complete hive.
bool HiveFileIsWhole() {
    registry::detail::Key root;
    return registry::detail::ParseHive(testing_support::ReadFile(registry::HiveFilePath()), &root);
}

// Nobody holds the hive's lock.
bool LockIsFree() {
    const int fd = ::open((registry::HiveFilePath() + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// One class per process, so that no process takes away what another is registering; the keys they
// share (HKEY_CLASSES_ROOT\CLSID, the hive itself) see every change of all of them.
com::ClassRegistration ClassOf(int process) {
    char clsid[64];
    std::snprintf(clsid, sizeof clsid, "{5A17E000-0000-4000-8000-%012d}", process);
    return {MakeGuid(clsid), "Stress.Class" + std::to_string(process), "Stress class",
            "/opt/stress/module" + std::to_string(process) + ".so"};
}

TEST(RegistryHiveStress, EightProcessesRegisteringAndAddingValuesLoseNothing) {
    testing_support::ScopedPrefix prefix;
    constexpr int kProcesses = 8;
    constexpr int kRounds = 6;
    int gate[2];
    ASSERT_EQ(0, pipe(gate));
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 0) _exit(3);
            const std::string path = "SOFTWARE\\Stress\\P" + std::to_string(p);
            for (int r = 0; r < kRounds; ++r) {
                if (com::RegisterClass(ClassOf(p)) != S_OK) _exit(4);
                Key key;
                if (Create(HKEY_LOCAL_MACHINE, path.c_str(), &key) != ERROR_SUCCESS) _exit(5);
                if (SetDword(key.get(), ("v" + std::to_string(r)).c_str(), r) != ERROR_SUCCESS) _exit(6);
                if (r + 1 < kRounds && com::UnregisterClass(ClassOf(p)) != S_OK) _exit(7);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);

    // While they write, the hive is always a whole file that reads.
    int reads = 0;
    std::vector<int> exits(children.size(), -1);
    for (;;) {
        bool running = false;
        for (std::size_t c = 0; c < children.size(); ++c) {
            int status = 0;
            if (exits[c] != -1) continue;
            if (waitpid(children[c], &status, WNOHANG) == children[c])
                exits[c] = testing_support::ExitCode(status);
            else
                running = true;
        }
        if (!running) break;
        if (fs::exists(registry::HiveFilePath())) {
            ASSERT_TRUE(HiveFileIsWhole()) << "after " << reads << " reads";
            Key stress;
            const LONG rc = Open(HKEY_LOCAL_MACHINE, "SOFTWARE", &stress, KEY_READ);
            ASSERT_THAT(rc, testing::AnyOf(ERROR_SUCCESS, ERROR_FILE_NOT_FOUND));
            ++reads;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int code : exits) EXPECT_EQ(0, code);
    EXPECT_GT(reads, 0);

    for (int p = 0; p < kProcesses; ++p) {
        Key key;
        const std::string path = "SOFTWARE\\Stress\\P" + std::to_string(p);
        ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, path.c_str(), &key)) << path;
        EXPECT_EQ(static_cast<size_t>(kRounds), ValueNames(key.get()).size()) << path;
    }
    for (int p = 0; p < kProcesses; ++p) {
        const std::string progId = ClassOf(p).progId + "\\CLSID";
        EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, progId.c_str())) << progId;
    }
    EXPECT_TRUE(HiveFileIsWhole());
    EXPECT_TRUE(LockIsFree());
    EXPECT_FALSE(fs::exists(registry::HiveFilePath() + ".tmp"));
}

TEST(RegistryHiveStress, WriterKilledWhileWritingTheNewHiveLeavesTheOldOrTheNew) {
    testing_support::ScopedPrefix prefix;
    // A large hive makes each write take long enough to be caught in the middle.
    const std::string big(1 << 20, 'b');
    ASSERT_EQ(ERROR_SUCCESS, SetString(HKEY_LOCAL_MACHINE, "big", big));
    ASSERT_EQ(ERROR_SUCCESS, SetDword(HKEY_LOCAL_MACHINE, "count", 0));
    const std::string temp = registry::HiveFilePath() + ".tmp";

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (DWORD i = 1;; ++i)
            if (SetDword(HKEY_LOCAL_MACHINE, "count", i) != ERROR_SUCCESS) _exit(1);
    }
    // Kill it as soon as its new hive is seen being written (before it replaces the old one).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool caught = false;
    while (!caught && std::chrono::steady_clock::now() < deadline) caught = fs::exists(temp);
    kill(pid, SIGKILL);
    EXPECT_EQ(128 + SIGKILL, testing_support::WaitExit(pid));
    EXPECT_TRUE(caught) << "the kill did not land during a write";

    EXPECT_TRUE(HiveFileIsWhole());
    std::string bytes;
    ASSERT_EQ(ERROR_SUCCESS, Read(HKEY_LOCAL_MACHINE, "big", &bytes));
    EXPECT_EQ(big + '\0', bytes);
    ASSERT_EQ(ERROR_SUCCESS, Read(HKEY_LOCAL_MACHINE, "count", &bytes));
    EXPECT_EQ(4u, bytes.size());
    // The next writer is neither blocked nor confused by what the dead one left.
    EXPECT_TRUE(LockIsFree());
    EXPECT_EQ(ERROR_SUCCESS, SetDword(HKEY_LOCAL_MACHINE, "after", 1));
    EXPECT_TRUE(HiveFileIsWhole());
    EXPECT_FALSE(fs::exists(temp));
}

}  // namespace
