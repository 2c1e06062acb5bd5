/*
 * Pins down the error log and the trace log that modGeneral writes: the exact bytes of each line,
 * which folder they go to, the file and folder modes, how a clock that crosses midnight is
 * stamped, and how failures reach the caller. LogError appends one quoted line per call whatever
 * the trace switch says. TraceOpen, TraceWrite and TraceClose work only as an ordered trio, and
 * each open and close pair frames one block; while gblnTrace is false they touch nothing on disk.
 * The fixture's folder_ serves as the component folder, and LoseFolder makes it unusable so the
 * failure paths can be driven.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/crypt/errors.h"
#include "platform/loader/loader.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/error.h"
#include "signer/component_folder.h"
#include "signer/globals.h"
#include "signer/modGeneral.h"
#include "tests/signer/signer_fixture.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using namespace signer;

// Frame each trace block: a 67-dash rule above and below the started and closed banners, and
// OneBlockPerOpenAndClose checks that both banners are 67 characters too.
const std::string kRule(67, '-');
const std::string kStarted = "----------------Tracing for this iteration is started.-------------";
const std::string kClosed = "----------------Tracing for this iteration is closed.--------------";

using SignerErrorLog = SignerTest;

// Each case appends one line, and the whole file is compared after every call, so a stray byte or
// a rewritten earlier line fails at once. A line is the quoted date, time, code, three spaces and
// description, ended by CR LF. The most negative LONG prints in full, an empty description leaves
// the three spaces, inner quotes are not escaped, and é arrives as the single byte E9 rather than
// as UTF-8.
TEST_F(SignerErrorLog, LinesByteForByte) {
    struct Case {
        LONG code;
        const char16_t* description;
        std::string line;
    };
    const Case cases[] = {
        {-2147483647 - 1, u"negative", "\"09/Dec/2003 17:05:09 -2147483648   negative\"\r\n"},
        {909, u"", "\"09/Dec/2003 17:05:09 909   \"\r\n"},
        // A description ending in CR LF puts the closing quote at the start of the next line.
        {902, u"The parameter is incorrect.\r\n", "\"09/Dec/2003 17:05:09 902   The parameter is incorrect.\r\n\"\r\n"},
        {903, u"caf\u00E9 \"x\"", "\"09/Dec/2003 17:05:09 903   caf\xE9 \"x\"\"\r\n"},
    };
    std::string expected;
    for (const Case& c : cases) {
        modGeneral::LogError(c.code, c.description);
        expected += c.line;
        EXPECT_EQ(ErrorLog(), expected);
    }
}

// The error log does not depend on gblnTrace: both passes append a line, and the trace log is
// never created because LogError does not open it.
TEST_F(SignerErrorLog, WrittenWhateverTheTraceSwitch) {
    for (bool trace : {false, true}) {
        gblnTrace = trace;
        modGeneral::LogError(901, u"x");
    }
    EXPECT_EQ(ErrorLog(), ErrorLine(901, "x") + ErrorLine(901, "x"));
    EXPECT_FALSE(fs::exists(TraceLogPath()));
}

// With the umask cleared, no bits are masked away, so the modes checked here are exactly the ones
// the code asks for: read and write for the owner, read only for group and others, on both files.
TEST_F(SignerErrorLog, BothLogsAreCreatedOwnerWritableOnlyUnderAnOpenUmask) {
    testing_support::ScopedUmask open(0);
    modGeneral::LogError(901, u"x");
    gblnTrace = true;
    ASSERT_TRUE(modGeneral::TraceOpen());
    ASSERT_TRUE(modGeneral::TraceClose());
    EXPECT_EQ(testing_support::FileMode(ErrorLogPath()), 0644);
    EXPECT_EQ(testing_support::FileMode(TraceLogPath()), 0644);
}

// The clock is scripted to cross midnight between reads: the first read returns 23:59:59 of one
// day and the second 00:00:00 of the next. The expected line pairs the first day's date with the
// second read's time, which proves the date is read first and the time afterwards.
TEST_F(SignerErrorLog, TheDateIsReadBeforeTheTime) {
    int reads = 0;
    runtime::SetClockForTesting([&] {
        return ++reads == 1 ? runtime::LocalTime{2003, 12, 9, 23, 59, 59} : runtime::LocalTime{2003, 12, 10, 0, 0, 0};
    });
    modGeneral::LogError(1, u"x");
    EXPECT_EQ(ErrorLog(), "\"09/Dec/2003 00:00:00 1   x\"\r\n");
}

// When the log folder is gone, LogError does not swallow its own write failure: it raises
// runtime::Error with kErrPathNotFound.
TEST_F(SignerErrorLog, ItsOwnFailureReachesTheCaller) {
    LoseFolder();
    try {
        modGeneral::LogError(902, u"x");
        FAIL() << "no error raised";
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.Number(), runtime::kErrPathNotFound);
    }
}

// A system install: the signing user cannot write beside the module, so both logs go to the
// user's state folder (made private on first use) instead of failing every call; a folder the
// user can write keeps them, and the state folder's default lies under the home folder.
TEST_F(SignerErrorLog, AFolderTheUserCannotWriteSendsBothLogsToTheStateFolder) {
    testing_support::TempDir home;
    testing_support::ScopedEnv homeEnv("HOME", home.str());
    // With XDG_STATE_HOME unset, a folder the current user can write, folder_, stays the log
    // folder.
    testing_support::ScopedEnv stateEnv("XDG_STATE_HOME", std::nullopt);
    EXPECT_EQ(LogFolder(), folder_.str());
    // A relative XDG_STATE_HOME is ignored, so the state folder expected below falls back to
    // HOME/.local/state/chequesign.
    testing_support::ScopedEnv relative("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
    // The skip comes after the checks above, so those still run when the test is not root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Mode 0755 leaves folder_ unwritable for the unprivileged user, and handing HOME to that user
    // lets the state folder be made under it.
    ASSERT_EQ(::chmod(folder_.str().c_str(), 0755), 0);
    ASSERT_EQ(::chown(home.str().c_str(), testing_support::kNobody, testing_support::kNobody), 0);
    const fs::path state = home.path() / ".local" / "state" / "chequesign";
    {
        testing_support::UnprivilegedScope nobody;
        EXPECT_EQ(LogFolder(), state.string());
        modGeneral::LogError(901, u"x");
        gblnTrace = true;
        EXPECT_TRUE(modGeneral::TraceOpen());
        EXPECT_TRUE(modGeneral::TraceClose());
    }
    // Both logs land in the state folder, and the error log holds exactly the one line written as
    // the other user.
    EXPECT_EQ(testing_support::ReadFile(state / "SignerErrorLog.txt"), ErrorLine(901, "x"));
    EXPECT_TRUE(fs::exists(state / "SignerTrace.txt"));
    // The state folder and the .local folder above it both end up as 0700, private to the user.
    EXPECT_EQ(testing_support::FileMode(state), 0700);
    EXPECT_EQ(testing_support::FileMode(home.path() / ".local"), 0700);
    // No error log appears beside folder_, so the state folder replaced the module's folder rather
    // than being written in addition to it.
    EXPECT_FALSE(fs::exists(ErrorLogPath()));
    ::chmod(folder_.str().c_str(), 0700);
}

// A code with no system message gives an empty string rather than a failure, while a found message
// keeps its trailing CR LF.
TEST_F(SignerErrorLog, SystemErrorText) {
    EXPECT_EQ(modGeneral::GetSystemErrorText(0), u"The operation completed successfully.\r\n");
    EXPECT_EQ(modGeneral::GetSystemErrorText(NTE_BAD_KEYSET).substr(0, 4), u"The ");
    EXPECT_EQ(modGeneral::GetSystemErrorText(0x7FFFFFFF), u"");
    // A code without a message leaves the line ending in the three spaces.
    modGeneral::LogError(902, modGeneral::GetSystemErrorText(0x7FFFFFFF));
    EXPECT_EQ(ErrorLog(), ErrorLine(902, ""));
}

// Clearing the override makes ComponentFolder fall back to the folder of the module file; for this
// test program that is the folder of the executable that /proc/self/exe points to.
TEST_F(SignerErrorLog, ComponentFolderIsTheFolderOfTheModuleFile) {
    SetComponentFolderForTesting(std::nullopt);
    // Linked into this test program, the component's module file is the program itself.
    EXPECT_EQ(fs::path(ComponentFolder()), fs::read_symlink("/proc/self/exe").parent_path());
}

// A backslash in the folder's own name is a character of it, not a separator.
TEST_F(SignerErrorLog, BothLogsGoIntoAFolderWhoseNameHoldsABackslash) {
    const fs::path folder = folder_.path() / "a\\b";
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_TRUE(fs::create_directories(folder_.path() / "a" / "b"));  // the wrong place, were it split
    // The folder whose name contains the backslash is passed as it is, and both logs must resolve
    // inside it.
    SetComponentFolderForTesting(folder.string());
    gblnTrace = true;
    modGeneral::LogError(909, u"x");
    ASSERT_TRUE(modGeneral::TraceOpen());
    EXPECT_TRUE(modGeneral::TraceClose());
    EXPECT_EQ(testing_support::ReadFile(folder / "SignerErrorLog.txt"), ErrorLine(909, "x"));
    EXPECT_TRUE(fs::exists(folder / "SignerTrace.txt"));
    // The nested a/b folder stays empty, which shows that neither log treated the backslash as a
    // path separator.
    EXPECT_TRUE(fs::is_empty(folder_.path() / "a" / "b"));
}

// A null handle means the built library could not be loaded, and loader::LastError supplies the
// reason.
TEST(SignerModule, LoadsWithEverythingResolved) {
    HMODULE module = LoadLibraryA(CS_BUILD_DIR "/lib/signer.so");
    ASSERT_NE(module, nullptr) << loader::LastError();
    FreeLibrary(module);
}

using SignerTraceLog = SignerTest;

// With gblnTrace left false, all three routines report success and write nothing; even after
// LoseFolder the open still succeeds, because it touches no file.
TEST_F(SignerTraceLog, OffTouchesNoFile) {
    EXPECT_TRUE(modGeneral::TraceOpen());
    EXPECT_TRUE(modGeneral::TraceWrite(u"step"));
    EXPECT_TRUE(modGeneral::TraceClose());
    LoseFolder();
    EXPECT_TRUE(modGeneral::TraceOpen());
    EXPECT_TRUE(fs::is_empty(folder_.path()));
}

// Two open, write, close rounds append two identical blocks to one file. Each block is the banner
// frame around the messages, and every message is stamped with date and time; an empty message
// leaves only the stamp and its trailing space. No error log is created.
TEST_F(SignerTraceLog, OneBlockPerOpenAndClose) {
    gblnTrace = true;
    for (int block = 0; block < 2; ++block) {
        EXPECT_TRUE(modGeneral::TraceOpen());
        EXPECT_TRUE(modGeneral::TraceWrite(u"Calling Check Input Data."));
        EXPECT_TRUE(modGeneral::TraceWrite(u""));
        EXPECT_TRUE(modGeneral::TraceClose());
    }
    const std::string block = kRule + "\r\n" + kStarted + "\r\n" + kRule + "\r\n" +
                              "09/Dec/2003 17:05:09 Calling Check Input Data.\r\n" +
                              "09/Dec/2003 17:05:09 \r\n" +
                              kRule + "\r\n" + kClosed + "\r\n" + kRule + "\r\n";
    EXPECT_EQ(TraceLog(), block + block);
    EXPECT_EQ(kStarted.size(), 67u);
    EXPECT_EQ(kClosed.size(), 67u);
    EXPECT_FALSE(fs::exists(ErrorLogPath()));
}

// Write and close fail when no log is open and create no file. After a close they fail again, so
// closing ends the open state instead of leaving the log reusable.
TEST_F(SignerTraceLog, RoutinesFailWithoutAnOpenLog) {
    gblnTrace = true;
    EXPECT_FALSE(modGeneral::TraceWrite(u"step"));
    EXPECT_FALSE(modGeneral::TraceClose());
    EXPECT_FALSE(fs::exists(TraceLogPath()));

    ASSERT_TRUE(modGeneral::TraceOpen());
    ASSERT_TRUE(modGeneral::TraceClose());
    EXPECT_FALSE(modGeneral::TraceWrite(u"after close"));
    EXPECT_FALSE(modGeneral::TraceClose());
}

// When the file cannot be opened, TraceOpen returns false, the next write fails as well, and
// folder_ stays empty.
TEST_F(SignerTraceLog, OpenFailsWhenTheLogCannotBeOpened) {
    gblnTrace = true;
    LoseFolder();
    EXPECT_FALSE(modGeneral::TraceOpen());
    EXPECT_FALSE(modGeneral::TraceWrite(u"step"));
    EXPECT_TRUE(fs::is_empty(folder_.path()));
}

}  // namespace
