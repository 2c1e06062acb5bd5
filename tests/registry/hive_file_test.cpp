// The hive file: where it lives, damaged files, awkward names through the file, and several
// processes writing at once or dying while writing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/registry/registry_helpers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/run_command.h"

using namespace registry_test;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// Looked up on every call rather than kept, since each case sets up its own prefix before using
// it.
std::filesystem::path HivePath() {
    return registry::HiveFilePath();
}

// Runs body in a child process; returns its pid. The child exits 0 when body returns true.
template <class Body>
pid_t Spawn(Body body) {
    const pid_t pid = fork();
    // The child leaves through _exit, so it runs no exit handlers or test teardown on its copy of
    // the parent's state; its exit code is all the parent gets back.
    if (pid == 0) _exit(body() ? 0 : 1);
    return pid;
}

// An explicit prefix is used exactly as given and is created at once. Once the variable is
// cleared, the prefix becomes HOME plus /.chequesign, and that directory is created too.
TEST(RegistryPrefix, ComesFromTheEnvironmentOrHomeAndIsCreated) {
    testing_support::TempDir dir;
    {
        testing_support::ScopedEnv prefix("CHEQUESIGN_PREFIX", (dir.path() / "a" / "b").string());
        EXPECT_EQ((dir.path() / "a" / "b").string(), registry::PrefixDirectory());
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b"));
        Key key;
        // Creating the first key is what writes the hive file into the prefix.
        ASSERT_EQ(ERROR_SUCCESS, Create(HKEY_LOCAL_MACHINE, "SOFTWARE", &key));
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "a" / "b" / registry::kHiveFileName));
    }
    testing_support::ScopedEnv noPrefix("CHEQUESIGN_PREFIX", std::nullopt);
    testing_support::ScopedEnv home("HOME", dir.str());
    EXPECT_EQ(dir.str() + "/.chequesign", registry::PrefixDirectory());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / ".chequesign"));
}

TEST(RegistryPrefix, MissingParentsAreCreatedOwnerOnlyWhateverTheUmask) {
    {
        testing_support::TempDir dir;
        // With umask 0 nothing is masked, so the 0700 and 0600 checked below come from the modes
        // the registry asks for itself.
        testing_support::ScopedUmask open(0);
        testing_support::ScopedEnv prefix("CHEQUESIGN_PREFIX", (dir.path() / "a" / "b" / "c").string());
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, Create(HKEY_LOCAL_MACHINE, "SOFTWARE", &key));
        for (const char* made : {"a", "a/b", "a/b/c"}) {
            EXPECT_EQ(0700, testing_support::FileMode(dir.path() / made)) << made;
        }
        EXPECT_EQ(0600, testing_support::FileMode(HivePath()));
        // The lock file beside the hive gets the same owner-only mode as the hive.
        EXPECT_EQ(0600, testing_support::FileMode(HivePath().string() + ".lock"));
    }
    // A umask that takes the owner's own bits away does not leave folders the owner cannot use.
    testing_support::TempDir dir;
    testing_support::ScopedEnv prefix("CHEQUESIGN_PREFIX", (dir.path() / "a" / "b").string());
    {
        // Under 0277, a 0700 request would come out as 0500, a directory its owner cannot add
        // entries to. The loop below runs after this umask is restored and still expects 0700.
        testing_support::ScopedUmask strict(0277);
        registry::PrefixDirectory();
    }
    for (const char* made : {"a", "a/b"}) {
        EXPECT_EQ(0700, testing_support::FileMode(dir.path() / made)) << made;
    }
}

// A system-wide hive its administrator made readable for everyone stays readable after the next
// change; write bits for others never survive a change.
TEST(RegistryHiveFile, AChangeKeepsTheHivesReadBitsOnly) {
    // Each pair is the mode set by hand before a change and the mode expected after it. Group and
    // other read bits are kept, and the owner regains write, so 0400 comes back as 0600.
    const struct {
        int before;
        int after;
    } cases[] = {{0600, 0600}, {0644, 0644}, {0640, 0640}, {0400, 0600}};
    for (const auto& c : cases) {
        testing_support::ScopedPrefix prefix;
        // A 077 umask alone would give 0600, so 0644 and 0640 coming back show the earlier mode is
        // kept rather than derived from the umask.
        testing_support::ScopedUmask strict(077);
        ASSERT_EQ(ERROR_SUCCESS, SetString(HKEY_LOCAL_MACHINE, "v", "x"));
        ASSERT_EQ(0, ::chmod(HivePath().c_str(), c.before));
        ASSERT_EQ(ERROR_SUCCESS, SetString(HKEY_LOCAL_MACHINE, "v", "y")) << std::oct << c.before;
        EXPECT_EQ(c.after, testing_support::FileMode(HivePath())) << std::oct << c.before;
    }
}

// A prefix directory or hive file that someone else owns or may write decides which module a
// process loads: every call refuses it and says which path and why.
TEST(RegistryPrefix, UntrustedPrefixOrHiveIsRefusedNamingThePath) {
    // Decided once, so the cases that give a path to uid 4242 can be skipped for ordinary users.
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        bool hive;  // the hive file rather than the directory
        int mode;
        uid_t owner;  // 0 keeps the owner; another uid needs root to give away
        const char* reason;
    } cases[] = {
        {"directory writable by its group", false, 0770, 0, "its group can write it"},
        {"directory writable by others", false, 0703, 0, "others can write it"},
        {"directory of another user", false, 0700, 4242, "owned by user 4242"},
        {"hive writable by its group", true, 0620, 0, "its group can write it"},
        {"hive of another user", true, 0600, 4242, "owned by user 4242"},
    };
    for (const auto& c : cases) {
        if (c.owner != 0 && !root) continue;  // only root can hand a file to another user
        testing_support::ScopedPrefix prefix;
        ASSERT_EQ(ERROR_SUCCESS, SetString(HKEY_LOCAL_MACHINE, "v", "x"));
        const std::string hive = HivePath().string();
        const std::string before = ReadFile(hive);
        // The directory cases spoil the prefix itself; the hive cases spoil only the file inside
        // it.
        const std::string path = c.hive ? hive : prefix.dir().str();
        ASSERT_EQ(0, ::chmod(path.c_str(), c.mode)) << c.what;
        if (c.owner != 0) {
            ASSERT_EQ(0, ::chown(path.c_str(), c.owner, static_cast<gid_t>(-1))) << c.what;
        }
        // Stderr is captured so the message can be checked for the quoted path, followed by a
        // colon and the reason.
        testing::internal::CaptureStderr();
        Key key;
        // Both an open and a write are refused, and the hive bytes read before the change must be
        // unchanged afterwards.
        EXPECT_EQ(ERROR_ACCESS_DENIED, Open(HKEY_LOCAL_MACHINE, "SOFTWARE", &key)) << c.what;
        EXPECT_EQ(ERROR_ACCESS_DENIED, SetString(HKEY_LOCAL_MACHINE, "v", "y")) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_THAT(err, testing::HasSubstr("\"" + path + "\": ")) << c.what;
        EXPECT_THAT(err, testing::HasSubstr(c.reason)) << c.what;
        EXPECT_EQ(before, ReadFile(hive)) << c.what;
        // Owner and mode are put back before this iteration's ScopedPrefix goes out of scope at
        // the end of the loop body.
        if (c.owner != 0) {
            ASSERT_EQ(0, ::chown(path.c_str(), 0, static_cast<gid_t>(-1)));
        }
        ::chmod(path.c_str(), c.hive ? 0600 : 0700);
    }
}

TEST(RegistryHiveFile, AwkwardNamesAndDataSurviveTheFile) {
    testing_support::ScopedPrefix prefix;
    // The key name holds quotes, a percent sequence, a tab and two bytes above 0x7f. The value
    // name holds a backslash, which stays part of the name, and a newline.
    const std::string keyName = "odd \"key\" %41 \t\x80\xff";
    const std::string valueName = "value\\with\nnewline \"quoted\" 100%";
    const std::string text = "line1\r\nline2 %% \"q\" \x7f end";
    {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, Create(HKEY_LOCAL_MACHINE, ("SOFTWARE\\" + keyName).c_str(), &key));
        ASSERT_EQ(ERROR_SUCCESS, SetString(key.get(), valueName.c_str(), text));
    }
    // Every call loads the file again, so this reads what was written to it.
    EXPECT_EQ(text, ReadString(HKEY_LOCAL_MACHINE, ("software\\" + keyName).c_str(), valueName.c_str()));
    // The stored key name comes back byte for byte, even though the lookup above spelled software
    // in lower case.
    Key software;
    ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "SOFTWARE", &software));
    EXPECT_THAT(SubkeyNames(software.get()), testing::ElementsAre(keyName));
}

TEST(RegistryHiveFile, DamagedFileGivesBadDbAndIsNotOverwritten) {
    // The well-formed hive that several cases are cut from: a header, the root key written as an
    // empty name, SOFTWARE, one string value, and end.
    const std::string good = "chequesign-registry 1\nkey \"\"\nkey \"SOFTWARE\"\nvalue \"v\" sz \"x\"\nend\n";
    // Each case breaks one rule of the format. In the key twice and value twice cases the names
    // differ only in case, so uniqueness ignores case. Dropping 4 bytes from good removes only the
    // end line. Dropping 12 also removes the 8 bytes sz "x" and the newline before it, so the file
    // stops in the value line right after its name.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty file", ""},
        {"not a hive",
         "\x7f"
         "ELF\x02\x01\x01 binary junk"},
        {"other format", "chequesign-registry 2\nkey \"\"\nend\n"},
        {"cut off before end", good.substr(0, good.size() - 4)},
        {"cut off inside a line", good.substr(0, good.size() - 12)},
        {"text after end", good + "key \"X\"\n"},
        {"no root key", "chequesign-registry 1\nkey \"SOFTWARE\"\nend\n"},
        {"child before parent", "chequesign-registry 1\nkey \"\"\nkey \"A\\B\"\nend\n"},
        {"key twice", "chequesign-registry 1\nkey \"\"\nkey \"A\"\nkey \"a\"\nend\n"},
        {"value twice", "chequesign-registry 1\nkey \"\"\nvalue \"v\" sz \"\"\nvalue \"V\" sz \"\"\nend\n"},
        {"bad escape", "chequesign-registry 1\nkey \"\"\nvalue \"%4\" sz \"\"\nend\n"},
        {"unclosed quote", "chequesign-registry 1\nkey \"\"\nvalue \"v sz \"\"\nend\n"},
        {"bad dword", "chequesign-registry 1\nkey \"\"\nvalue \"v\" dword 12\nend\n"},
        {"odd hex", "chequesign-registry 1\nkey \"\"\nvalue \"v\" binary \"abc\"\nend\n"},
        {"text as a number type", "chequesign-registry 1\nkey \"\"\nvalue \"v\" 1 \"6100\"\nend\n"},
        {"nul in a string", "chequesign-registry 1\nkey \"\"\nvalue \"v\" sz \"a%00b\"\nend\n"},
        {"unknown line", "chequesign-registry 1\nkey \"\"\nlink \"x\"\nend\n"},
        {"double space", "chequesign-registry 1\nkey  \"\"\nend\n"},
    };
    // Every entry point is tried on each damaged file, including Create under another root key.
    // Each must report ERROR_BADDB and leave the file's bytes exactly as written.
    for (const auto& c : cases) {
        testing_support::ScopedPrefix prefix;
        WriteFile(HivePath(), c.content);
        Key key;
        std::string bytes;
        EXPECT_EQ(ERROR_BADDB, Open(HKEY_LOCAL_MACHINE, "SOFTWARE", &key)) << c.what;
        EXPECT_EQ(ERROR_BADDB, Read(HKEY_LOCAL_MACHINE, "v", &bytes)) << c.what;
        EXPECT_EQ(ERROR_BADDB, Create(HKEY_CLASSES_ROOT, "CLSID", &key)) << c.what;
        EXPECT_EQ(ERROR_BADDB, SetString(HKEY_LOCAL_MACHINE, "v", "y")) << c.what;
        EXPECT_EQ(c.content, ReadFile(HivePath())) << c.what;
    }
    // A fresh prefix holding the untouched text shows the rejections above come from the damage
    // alone.
    testing_support::ScopedPrefix prefix;
    WriteFile(HivePath(), good);
    EXPECT_EQ("x", ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE", "v")) << "the well-formed file reads";
}

// The hive is outside input: a FIFO must not block a call, a device must not be read until memory
// runs out, and a hand-made file may be no larger and no deeper than the registry makes them.
TEST(RegistryHiveFile, OnlyARegularFileWithinTheBoundsIsRead) {
    // deep(n) writes the chain k, k\k, k\k\k and so on down to n levels, each key after its
    // parent; deep(2) gives the keys k and k\k below the root.
    const auto deep = [](std::size_t levels) {
        std::string text = "chequesign-registry 1\nkey \"\"\n", path;
        for (std::size_t i = 0; i < levels; ++i) {
            path += i == 0 ? "k" : "\\k";
            text += "key \"" + path + "\"\n";
        }
        return text + "end\n";
    };
    // make turns the hive path into the case's kind of object; said is the reason expected after
    // the quoted path, or null where only the result code is checked.
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        LONG rc;
        const char* said;
    } cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0600)); }, ERROR_BADDB,
         "it is not a regular file"},
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         ERROR_BADDB, "it is not a regular file"},
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }, ERROR_BADDB,
         "it is not a regular file"},
        {"over 256 MiB",
         [](const std::string& p) {
             WriteFile(p, "chequesign-registry 1\n");
             // Pads the header with zero bytes up to 256 MiB plus one, which is 268435457 bytes,
             // one past the limit.
             std::filesystem::resize_file(p, (256u << 20) + 1);  // sparse: cheap to make
         },
         ERROR_BADDB, "it is larger than the limit of 256 MiB"},
        {"513 keys deep", [&](const std::string& p) { WriteFile(p, deep(513)); }, ERROR_BADDB, nullptr},
        {"512 keys deep", [&](const std::string& p) { WriteFile(p, deep(512)); }, ERROR_SUCCESS, nullptr},
    };
    for (const auto& c : cases) {
        testing_support::ScopedPrefix prefix;
        // The odd object takes the hive file's place before any registry call touches it.
        c.make(HivePath().string());
        testing::internal::CaptureStderr();
        Key key;
        // An empty subkey opens the root itself, so even this smallest read must load the hive.
        // The 512-level case must pass both the read and the write.
        EXPECT_EQ(c.rc, Open(HKEY_LOCAL_MACHINE, "", &key)) << c.what;
        EXPECT_EQ(c.rc, SetString(HKEY_LOCAL_MACHINE, "v", "y")) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.said != nullptr) {
            EXPECT_THAT(err, testing::HasSubstr(HivePath().string() + "\": " + c.said)) << c.what;
        }
    }
}

// This process keeps the hive it last read; a change another process makes right after, within
// the same tick of the file clock, must still be seen by the next call here.
TEST(RegistryHiveFile, AChangeByAnotherProcessIsSeenAtOnce) {
    testing_support::ScopedPrefix prefix;
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Seen", &key));
    // Repeated so that some rounds have the parent's write and the child's write close enough
    // together to share a file timestamp.
    for (int round = 0; round < 20; ++round) {
        const std::string before = "v" + std::to_string(round), after = "w" + std::to_string(round);
        ASSERT_EQ(ERROR_SUCCESS, SetString(key.get(), "v", before));
        // This read leaves the process holding a hive that still contains before, which the
        // child's change must then replace.
        ASSERT_EQ(before, ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Seen", "v"));
        // The child writes through the key handle it inherited across fork, after first changing a
        // root value. It exits 0 only if both writes succeed.
        ASSERT_EQ(0, testing_support::WaitExit(Spawn([&] { return SetString(HKEY_LOCAL_MACHINE, "v", "x") == ERROR_SUCCESS &&
                                                 SetString(key.get(), "v", after) == ERROR_SUCCESS; })));
        EXPECT_EQ(after, ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Seen", "v")) << round;
    }
}

TEST(RegistryHiveFile, ConcurrentWritersFromTwoProcessesLoseNothing) {
    testing_support::ScopedPrefix prefix;
    constexpr int kPerWriter = 150;
    // The children block reading this pipe until every write end is closed; read then returns 0,
    // and both start together.
    int gate[2];
    ASSERT_EQ(0, pipe(gate));
    auto writer = [&](int id) {
        return [&, id] {
            // Each child must close its own copy of the write end, or the pipe never reaches end
            // of file and read blocks for ever.
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 0) return false;  // starts when the gate closes
            for (int i = 0; i < kPerWriter; ++i) {
                Key key;
                // i % 10 spreads each writer over ten subkeys, W1_0 to W1_9 and W2_0 to W2_9,
                // which is why 20 subkeys are expected under Race.
                const std::string sub =
                    "SOFTWARE\\Race\\W" + std::to_string(id) + "_" + std::to_string(i % 10);
                if (Create(HKEY_LOCAL_MACHINE, sub.c_str(), &key) != ERROR_SUCCESS) return false;
                // Value names such as 2-37 are unique across both writers, all on the root key, so
                // 300 values there means no write was lost.
                const std::string name = std::to_string(id) + "-" + std::to_string(i);
                if (SetDword(HKEY_LOCAL_MACHINE, name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS)
                    return false;
            }
            return true;
        };
    };
    const pid_t a = Spawn(writer(1));
    const pid_t b = Spawn(writer(2));
    // The parent closes both ends only after both children exist, which opens the gate for both at
    // once.
    close(gate[0]);
    close(gate[1]);
    EXPECT_EQ(0, testing_support::WaitExit(a));
    EXPECT_EQ(0, testing_support::WaitExit(b));

    EXPECT_EQ(2u * kPerWriter, ValueNames(HKEY_LOCAL_MACHINE).size());
    Key race;
    ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Race", &race));
    EXPECT_EQ(20u, SubkeyNames(race.get()).size());
    // Samples every 37th value per writer: i = 0, 37, 74, 111 and 148.
    for (int id : {1, 2})
        for (int i = 0; i < kPerWriter; i += 37) {
            std::string bytes;
            const std::string name = std::to_string(id) + "-" + std::to_string(i);
            ASSERT_EQ(ERROR_SUCCESS, Read(HKEY_LOCAL_MACHINE, name.c_str(), &bytes)) << name;
            // A DWORD reads back as its four bytes in this machine's byte order, so the expected
            // bytes are copied straight from i.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&i), 4), bytes) << name;
        }
}

TEST(RegistryHiveFile, WriterKilledMidWayLeavesAWholeHive) {
    testing_support::ScopedPrefix prefix;
    // Writes n0, n1, n2 and so on without end; only the kill stops it.
    const pid_t pid = Spawn([] {
        for (DWORD i = 0;; ++i) {
            const std::string name = "n" + std::to_string(i);
            if (SetDword(HKEY_LOCAL_MACHINE, name.c_str(), i) != ERROR_SUCCESS) return false;
        }
    });
    // Let it write for a while, then kill it wherever it is.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string bytes;
    // Waits until n199 reads, so at least 200 writes have finished before the kill. The deadline
    // keeps a stuck writer from hanging the test.
    while (Read(HKEY_LOCAL_MACHINE, "n199", &bytes) != ERROR_SUCCESS &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGKILL);
    // A death by signal is expected from WaitExit as 128 plus the signal number.
    EXPECT_EQ(128 + SIGKILL, testing_support::WaitExit(pid));

    const std::vector<std::string> names = ValueNames(HKEY_LOCAL_MACHINE);
    ASSERT_GE(names.size(), 200u);
    // The names must run n0, n1, … in order with no gap or stray entry, so the write in progress
    // at the kill landed whole or not at all.
    for (std::size_t i = 0; i < names.size(); ++i) ASSERT_EQ("n" + std::to_string(i), names[i]);
    // The dead writer's lock went with it.
    EXPECT_EQ(ERROR_SUCCESS, SetDword(HKEY_LOCAL_MACHINE, "after", 1));
    EXPECT_EQ(names.size() + 1, ValueNames(HKEY_LOCAL_MACHINE).size());
}

TEST(RegistryHiveFile, WriteThatCannotCompleteFailsAndLeavesTheOldHive) {
    testing_support::ScopedPrefix prefix;
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\OVREL\\SIGN", &key));
    ASSERT_EQ(ERROR_SUCCESS, SetString(key.get(), "SigningComponent", "libtoken.so"));
    const auto before = ReadFile(HivePath());
    // A file size limit makes the next write stop part way, as a full disk would.
    const pid_t pid = Spawn([&] {
        // Ignoring SIGXFSZ makes writing past the limit fail the write call instead of killing the
        // child, so SetString can report the failure.
        signal(SIGXFSZ, SIG_IGN);
        // 64 bytes beyond the current hive is too little room for a 4096-byte value, so the new
        // hive cannot be written whole.
        const rlim_t limit = before.size() + 64;
        const rlimit lim{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return false;
        return SetString(HKEY_LOCAL_MACHINE, "big", std::string(4096, 'x')) == ERROR_REGISTRY_IO_FAILED;
    });
    EXPECT_EQ(0, testing_support::WaitExit(pid)) << "the failed write must be reported";
    EXPECT_EQ(before, ReadFile(HivePath()));
    // The partly written temporary file must be removed, not left beside the hive.
    EXPECT_FALSE(std::filesystem::exists(HivePath().string() + ".tmp"));
    EXPECT_EQ("libtoken.so", ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\OVREL\\SIGN", "SigningComponent"));
}

}  // namespace
