/*
 * Runs the comcall tool as a separate process against a sample COM server and checks its standard
 * output and exit status. RunComcall builds a shell command from COMCALL_PATH and the individually
 * quoted arguments, with standard error discarded. WithModule prepends --module, the server module
 * and its CLSID. Each test uses ServerFixture, and the registry tests register into that fixture's
 * registry, which the child process reads. Across the tables, status 0 means every call succeeded,
 * 1 means a call or the object creation failed, and 2 means the command line was refused before
 * anything ran.
 */
#include <gtest/gtest.h>


#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/com/sample_server.h"
#include "tests/com/server_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::CommandResult;
using Outcome = CommandResult;

// Every argument is quoted separately, so call text with quotes, spaces or commas reaches comcall
// as one argument. Since standard error goes to /dev/null, out holds standard output only.
Outcome RunComcall(const std::vector<std::string>& args) {
    std::string command = COMCALL_PATH;
    for (const std::string& a : args) command += " " + testing_support::ShellQuote(a);
    return testing_support::RunCommand(command + " 2>/dev/null");
}

// The calls follow the module path and CLSID in the order given.
std::vector<std::string> WithModule(std::vector<std::string> calls) {
    std::vector<std::string> args = {"--module", COM_TEST_SERVER, kSampleClsid};
    args.insert(args.end(), calls.begin(), calls.end());
    return args;
}

using Comcall = ServerFixture;  // each run gets a fresh registry through the environment

// A success prints "Name = value", with the name as typed (greet, ISEVEN). An argument the member
// changed is printed as an indented "arg N" line. A failure prints "Name ! 0xHRESULT message",
// later calls still run, and the status becomes 1.
TEST_F(Comcall, OutputLinesAndExitStatus) {
    struct {
        const char* name;
        std::vector<std::string> calls;
        const char* out;
        int status;
    } cases[] = {
        {"values of each kind",
         {"Greet(\"W\\u00F6rld\")", "Add(2, 40)", "IsEven(3)", "Nothing", "NullText()", "#2(5,6)"},
         "Greet = \"Hello, W\xC3\xB6rld\"\nAdd = 42\nIsEven = False\nNothing = (empty)\n"
         "NullText = \"\"\n#2 = 11\n",
         0},
        {"names ignore case; escapes come back escaped",
         {"greet(\"a\\\"b\\\\\")", "ISEVEN(-4)"},
         "greet = \"Hello, a\\\"b\\\\\"\nISEVEN = True\n", 0},
        {"text the code page cannot hold reaches the member as ?",
         {"Greet(\"\\u0416\")"}, "Greet = \"Hello, ?\"\n", 0},
        {"a lone surrogate becomes ? and the character after it stays",
         {"Greet(\"\\uD800A\\uDC00B\")"}, "Greet = \"Hello, ?A?B\"\n", 0},
        {"arguments the call changed are shown",
         {"Upper(\"abc\")", "Bump(41)", "Bump(True)"},
         "Upper = (empty)\n  arg 1 = \"ABC\"\nBump = (empty)\n  arg 1 = 42\nBump = (empty)\n", 0},
        {"non-ASCII text comes back as UTF-8, a surrogate pair as one character",
         {"Upper(\"a\\u00E9\\u20AC\\uD83D\\uDE00\")"},
         "Upper = (empty)\n  arg 1 = \"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"\n", 0},
        {"a failed call does not stop the next",
         {"Fail", "Add(1, 2)", "Nope", "Add(1)", "Add(\"x\", 1)", "#99"},
         "Fail ! 0x80070005 deliberate failure\nAdd = 3\nNope ! 0x80020006 Unknown name\n"
         "Add ! 0x8002000E Invalid number of parameters\n"
         "Add ! 0x80020005 Type mismatch (argument 1)\n#99 ! 0x80020003 Member not found\n",
         1},
    };
    // Each row runs its own comcall process.
    for (auto& c : cases) {
        Outcome o = RunComcall(WithModule(c.calls));
        EXPECT_EQ(o.out, c.out) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
    }
}

// The ANSI code page is read from CHEQUESIGN_CODEPAGE. When it is unset or unknown, 1252 is used,
// so the hiragana reaches the member as "?". Under 932 the hiragana survives and comes back as
// UTF-8.
TEST_F(Comcall, AnsiCodePageComesFromTheEnvironment) {
    const std::string hiragana = "Greet(\"\\u3042\")";  // not in 1252, in 932
    struct {
        const char* name;
        std::optional<std::string> codePage;
        const char* out;
    } cases[] = {
        {"1252 by default", std::nullopt, "Greet = \"Hello, ?\"\n"},
        {"932 holds the character", "932", "Greet = \"Hello, \xE3\x81\x82\"\n"},
        {"an unknown code page leaves 1252", "77777", "Greet = \"Hello, ?\"\n"},
    };
    for (auto& c : cases) {
        // The ScopedEnv object lives only for this iteration, so each row's setting applies to its
        // own run alone.
        testing_support::ScopedEnv codePage("CHEQUESIGN_CODEPAGE", c.codePage);
        EXPECT_EQ(RunComcall(WithModule({hiragana})).out, c.out) << c.name;
    }
}

// Without --module, comcall resolves the ProgID or CLSID through the registry. Before
// DllRegisterServer there is no output and the status is 1; after registration both forms create
// the object.
TEST_F(Comcall, CreationThroughTheRegistry) {
    Outcome before = RunComcall({kSampleProgId, "Add(1, 1)"});
    EXPECT_EQ(before.out, "");
    EXPECT_EQ(before.status, 1);  // not registered yet

    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    Outcome byProgId = RunComcall({kSampleProgId, "Add(1, 1)"});
    EXPECT_EQ(byProgId.out, "Add = 2\n");
    EXPECT_EQ(byProgId.status, 0);
    EXPECT_EQ(RunComcall({kSampleClsid, "Add(1, 1)"}).out, "Add = 2\n");
}

// "@path" takes an argument's text from a UTF-8 file, dropping a leading byte order mark. "> path"
// writes the result to that file instead of printing it, reporting the character count. "Hello,
// Wörld" is 12 characters and "Hello, bom" is 10, and the second row's write is the one left in
// out.txt.
TEST_F(Comcall, ArgumentsFromFilesAndTextResultsToFiles) {
    testing_support::TempDir dir;
    const std::string in = (dir.path() / "in.txt").string();
    const std::string spaced = (dir.path() / "with, comma.txt").string();
    testing_support::WriteFile(in, "W\xC3\xB6rld");
    testing_support::WriteFile(spaced, "\xEF\xBB\xBF" "bom");  // the byte order mark is dropped
    // This file is not valid UTF-8 and is used below as an argument file that must be refused.
    testing_support::WriteFile(dir.path() / "latin1.txt", "W\xF6rld");
    const std::string out = (dir.path() / "out.txt").string();
    const std::string none = (dir.path() / "none.txt").string();
    struct {
        const char* name;
        std::vector<std::string> calls;
        std::string out;
        int status;
    } cases[] = {
        {"a file's text as an argument, the result into a file",
         {"Greet(@" + in + ") > " + out}, "Greet = written to " + out + " (12 characters)\n", 0},
        {"quoted names; a changed argument is still shown",
         {"Upper(@\"" + spaced + "\")", "Greet(@\"" + spaced + "\") >\"" + out + "\""},
         "Upper = (empty)\n  arg 1 = \"BOM\"\nGreet = written to " + out + " (10 characters)\n", 0},
        {"an empty text writes no file", {"NullText > " + none}, "NullText = \"\" (nothing written to " + none + ")\n", 0},
        {"a result that is not text", {"Add(1, 2) > " + none}, "Add = written to " + none + " (1 characters)\n", 0},
        {"a folder that does not exist",
         {"Greet(\"x\") > " + dir.str() + "/no/such.txt"},
         "Greet ! 0x80004005 cannot write " + dir.str() + "/no/such.txt: No such file or directory\n", 1},
    };
    for (auto& c : cases) {
        Outcome o = RunComcall(WithModule(c.calls));
        EXPECT_EQ(o.out, c.out) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
    }
    // out.txt keeps the last write. none.txt holds Add's result as its text "3" (one character).
    EXPECT_EQ(testing_support::ReadFile(out), "Hello, bom");
    EXPECT_EQ(testing_support::ReadFile(none), "3");
    // The file is removed so the next run can show that an empty text result creates no file.
    std::filesystem::remove(none);
    EXPECT_EQ(RunComcall(WithModule({"NullText > " + none})).status, 0);
    EXPECT_FALSE(std::filesystem::exists(none));
    {  // a result file is never writable by group or others, however open the umask
        // With umask 0, a plainly created file would be group- and world-writable. The result file
        // must still come out 0644.
        testing_support::ScopedUmask open(0);
        const std::string fresh = (dir.path() / "fresh.txt").string();
        EXPECT_EQ(RunComcall(WithModule({"Greet(\"x\") > " + fresh})).status, 0);
        EXPECT_EQ(testing_support::FileMode(fresh), 0644);
    }

    // Argument files that cannot be used stop the command line before anything runs.
    for (const std::string& bad : {"Greet(@" + dir.str() + "/missing.txt)", "Greet(@" + dir.str() + "/latin1.txt)",
                                   std::string("Greet(@)"), std::string("Greet(\"x\") >")}) {
        // A missing file, a non-UTF-8 file, an empty "@" and a ">" with no path each give status 2
        // and no output, so no call has been made.
        Outcome o = RunComcall(WithModule({bad}));
        EXPECT_EQ(o.status, 2) << bad;
        EXPECT_EQ(o.out, "") << bad;
    }
}

// Every case leaves standard output empty. Status 2 marks problems found while parsing. Status 1
// marks a parsed command whose object could not be created: the module does not load, the module
// does not know the CLSID, or the class object call succeeds without giving an object.
TEST_F(Comcall, CommandLineErrors) {
    struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{}, 2},
        {{kSampleClsid}, 2},                                   // no call
        {WithModule({"Add(1,"}), 2},                           // unfinished
        {WithModule({"Greet(\"open)"}), 2},                    // unterminated string
        {WithModule({"Add(99999999999, 1)"}), 2},              // out of range
        {{"--bogus", kSampleClsid, "Add"}, 2},
        {{"--ui", "no-such-backend", kSampleClsid, "Add"}, 2},
        {{"--module", "/nonexistent/module.so", kSampleClsid, "Add"}, 1},
        {{"--module", COM_TEST_SERVER, "{00000000-0000-0000-0000-000000000001}", "Add"}, 1},
        {{"--module", COM_TEST_NULL_CLASS_OBJECT, kSampleClsid, "Add"}, 1},  // success, no object
    };
    for (auto& c : cases) {
        Outcome o = RunComcall(c.args);
        EXPECT_EQ(o.status, c.status) << ::testing::PrintToString(c.args);
        EXPECT_EQ(o.out, "");
    }
}

}  // namespace
