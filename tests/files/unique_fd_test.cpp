/*
 * Checks three helpers on real descriptors: UniqueFd's ownership rules (reset, move, release,
 * explicit close), WriteAll's full writes and error numbers, and ReadAll's size limit. IsOpen
 * probes a descriptor number after the wrapper is done with it, so each test can see whether that
 * number was closed or left open.
 */
#include "platform/files/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// fcntl with F_GETFD returns -1 for a number that names no open descriptor, so this probe tells
// closed from open without changing either.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesOnResetAndDestructionButNotAfterRelease) {
    int a = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int b = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    {
        files::UniqueFd fd(a);
        // reset closes the descriptor held before, here a, and then holds b.
        fd.reset(b);
        EXPECT_FALSE(IsOpen(a));
        EXPECT_EQ(fd.get(), b);
        files::UniqueFd moved(std::move(fd));
        // The moved-from wrapper tests false, so only moved closes b when the scope ends.
        EXPECT_FALSE(fd);
        EXPECT_EQ(moved.get(), b);
    }
    EXPECT_FALSE(IsOpen(b));

    int c = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    {
        files::UniqueFd fd(c);
        // release hands back the number and gives up ownership, so the destructor leaves c open.
        EXPECT_EQ(fd.release(), c);
        EXPECT_FALSE(fd);
        EXPECT_EQ(fd.close(), 0);  // nothing held: nothing to close
    }
    EXPECT_TRUE(IsOpen(c));
    ::close(c);
}

TEST(WriteAll, WritesEverythingAndReportsAFullDisk) {
    testing_support::TempDir dir;
    const std::string path = dir.str() + "/out";
    const std::string bytes(300000, 'x');  // more than one pipe or page buffer
    files::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd);
    // WriteAll returns 0 when every byte is written and an errno value otherwise, never -1.
    EXPECT_EQ(files::WriteAll(fd.get(), bytes), 0);
    ASSERT_EQ(fd.close(), 0);
    files::UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(files::ReadAll(in.get(), bytes.size()).bytes, bytes);

    files::UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full);
    // Every write to /dev/full fails with ENOSPC, and WriteAll passes that value through.
    EXPECT_EQ(files::WriteAll(full.get(), bytes), ENOSPC);
    EXPECT_EQ(files::WriteAll(-1, bytes), EBADF);
}

TEST(ReadAll, TakesUpToTheLimitAndRefusesMore) {
    testing_support::TempDir dir;
    const std::string path = dir.str() + "/in";
    const std::string bytes(100000, 'y');
    {
        files::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_EQ(files::WriteAll(fd.get(), bytes), 0);
    }
    struct Case {
        std::size_t limit;
        int error;
    } cases[] = {{bytes.size(), 0}, {bytes.size() + 1, 0}, {bytes.size() - 1, EFBIG}, {0, EFBIG}};
    for (const Case& c : cases) {
        files::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        const files::ReadResult read = files::ReadAll(fd.get(), c.limit);
        EXPECT_EQ(read.error, c.error) << "limit " << c.limit;
        EXPECT_EQ(read.bytes.size(), c.error == 0 ? bytes.size() : 0u) << "limit " << c.limit;
    }

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);  // not a regular file: no size known beforehand
    files::UniqueFd reader(pipeFds[0]);
    {
        // Closing the write end at the end of this scope lets the reader reach end of file after
        // the five bytes.
        files::UniqueFd writer(pipeFds[1]);
        ASSERT_EQ(files::WriteAll(writer.get(), std::string("piped")), 0);
    }
    // The limit of 10 is above the 5 bytes sent, so the read succeeds.
    EXPECT_EQ(files::ReadAll(reader.get(), 10).bytes, "piped");
    EXPECT_EQ(files::ReadAll(-1, 10).error, EBADF);
}

}  // namespace
