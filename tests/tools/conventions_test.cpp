// The conventions a newcomer tries first on every tool: --version, --help and -h besides /?,
// values joined to their options (--opt=value, -oFILE), the whole usage for a bare xmlsign, and a
// failed verify that gives its reason once.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::CommandResult;
using testing_support::RunCommand;
using testing_support::ShellQuote;

// Returns the path of the named program under the build tree's bin directory.
std::string Tool(const std::string& name) { return testing_support::BuildPath("bin/" + name); }

// Merges standard error into out, so a message is found whichever stream carries it.
CommandResult Joined(const std::string& commandLine) { return RunCommand(commandLine + " 2>&1"); }

// The search restarts one past each match, so overlapping matches count; for example, "aaa"
// contains "aa" twice.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The version line must be exactly "TOOL (chequesign) VERSION" followed by a newline, with status
// 0.
TEST(ToolConventions, EveryToolNamesItsVersion) {
    for (const char* tool : {"xmlsign", "reg", "regsvr", "comcall"}) {
        const CommandResult r = Joined(Tool(tool) + " --version");
        EXPECT_EQ(r.status, 0) << tool << "\n" << r.out;
        EXPECT_EQ(r.out, std::string(tool) + " (chequesign) " + CHEQUESIGN_VERSION + "\n");
    }
    // Also after a subcommand, where a newcomer types it as readily.
    EXPECT_EQ(Joined(Tool("xmlsign") + " sign --version").out, std::string("xmlsign (chequesign) ") + CHEQUESIGN_VERSION + "\n");
}

// All three help spellings are tried on each of the four tools. Each must exit 0, start with the
// tool's own first line and mention --version.
TEST(ToolConventions, HelpOnEveryFormGoesToStandardOutput) {
    const struct {
        const char* tool;
        const char* firstLine;
    } tools[] = {
        {"reg", "Usage:\n"},
        {"regsvr", "usage: regsvr [/u] MODULE...\n"},
        {"comcall", "usage: comcall [--ui BACKEND] [--module FILE] PROGID|{CLSID} CALL...\n"},
        {"xmlsign", "usage: xmlsign sign "},
    };
    for (const auto& t : tools) {
        for (const char* ask : {"--help", "-h", "/?"}) {
            // Standard error is not captured: the help must be on standard output.
            const CommandResult r = RunCommand(Tool(t.tool) + " " + ShellQuote(ask) + " 2>/dev/null");
            EXPECT_EQ(r.status, 0) << t.tool << " " << ask << "\n" << r.out;
            EXPECT_TRUE(r.out.starts_with(t.firstLine)) << t.tool << " " << ask << "\n" << r.out;
            EXPECT_NE(r.out.find("--version"), std::string::npos) << t.tool << " " << ask << "\n" << r.out;
        }
    }
}

// A bare xmlsign is a usage error (status 2), but it still lists every subcommand and the exit
// status section. Joined lets either stream count.
TEST(ToolConventions, ABareXmlsignShowsTheWholeUsage) {
    const CommandResult r = Joined(Tool("xmlsign"));
    EXPECT_EQ(r.status, 2);
    for (const char* line : {"usage: xmlsign sign ", "       xmlsign verify ", "       xmlsign doctor ", "Exit status:"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// Status 1 with "cannot read" shows that the options parsed and the missing input file was
// reached. Status 2 with the quoted message shows that option parsing rejected the value. The
// joined and separated -o forms must behave alike.
TEST(ToolConventions, ValuesJoinedToTheirOptions) {
    testing_support::TempDir dir;
    const std::string missing = ShellQuote(dir.str() + "/missing.xml");
    const struct {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        // Parsed as options: the file is what fails, not the command line.
        {Tool("xmlsign") + " sign --keystore=FILE -o" + ShellQuote(dir.str() + "/out.xml") + " " + missing, 1,
         "cannot read"},
        {Tool("xmlsign") + " sign --keystore FILE -o " + ShellQuote(dir.str() + "/out.xml") + " " + missing, 1,
         "cannot read"},
        {Tool("xmlsign") + " verify --at=tomorrow " + missing, 2, "--at needs a time"},
        {Tool("xmlsign") + " verify --at=2030-01-31 " + missing, 1, "cannot read"},
        {Tool("xmlsign") + " verify --trusted= " + missing, 2, "--trusted needs a file"},
        {Tool("xmlsign") + " sign --trace=yes " + missing, 2, "--trace takes no value"},
        {Tool("xmlsign") + " sign --bogus=1 " + missing, 2, "unknown option --bogus"},
        {Tool("comcall") + " --ui=bogus Some.Class Call", 2, "unknown UI backend bogus"},
        {Tool("comcall") + " --module=" + missing + " {00000000-0000-0000-0000-000000000001} Call", 1, "cannot create"},
        {Tool("comcall") + " --module", 2, "--module needs a value"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Joined(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

// The reason must appear exactly once, on output that starts with "not valid: ".
TEST(ToolConventions, AFailedVerifySaysItsReasonOnce) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.path() / "plain.xml", "<cheque/>");
    const CommandResult r = Joined(Tool("xmlsign") + " verify " + ShellQuote(dir.str() + "/plain.xml"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Count(r.out, "XMLDigitalSignature"), 1u) << r.out;
    EXPECT_TRUE(r.out.starts_with("not valid: ")) << r.out;
}

}  // namespace
