/*
 * Runs the regsvr tool as a child process against the sample COM server and checks its report
 * lines, exit status and registry effect. RunRegsvr appends its argument string unquoted after
 * REGSVR_PATH, so one string can carry options and several modules; standard error is discarded.
 * Registered checks in-process whether the sample ProgID resolves to a CLSID, which reads the same
 * fixture registry the child wrote. Status 0 means every module's export succeeded, 1 that a
 * module failed to load, lacked the export or returned a failing HRESULT, and 2 that the command
 * line was refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/com_services/creation.h"
#include "platform/registry/helpers.h"
#include "tests/com/sample_server.h"
#include "tests/com/server_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/unprivileged.h"

namespace {

using Outcome = testing_support::CommandResult;

Outcome RunRegsvr(const std::string& args) {
    return testing_support::RunCommand(std::string(REGSVR_PATH) + " " + args + " 2>/dev/null");
}

// This is true only when the ProgID lookup returns S_OK.
bool Registered() {
    CLSID clsid{};
    return CLSIDFromProgID(u"ComTest.Sample", &clsid) == S_OK;
}

using Regsvr = ServerFixture;  // the child inherits the fresh registry through the environment

// Each module gets one line: path, export name and HRESULT in eight hex digits.
TEST_F(Regsvr, RegistersUnregistersAndReportsEachModule) {
    const std::string server = COM_TEST_SERVER;
    Outcome reg = RunRegsvr(server);
    EXPECT_EQ(reg.out, server + ": DllRegisterServer = 0x00000000\n");
    EXPECT_EQ(reg.status, 0);
    EXPECT_TRUE(Registered());

    Outcome unreg = RunRegsvr("/u " + server);
    EXPECT_EQ(unreg.out, server + ": DllUnregisterServer = 0x00000000\n");
    EXPECT_EQ(unreg.status, 0);
    testing_support::UnprivilegedScope nobody;
    EXPECT_FALSE(Registered());
}

TEST_F(Regsvr, ExitStatusOnFailures) {
    const std::string server = COM_TEST_SERVER;
    struct {
        const char* name;
        std::string args;
        const char* out;
        int status;
    } cases[] = {
        {"no module", "", "", 2},
        {"unknown option", "/x " + server, "", 2},
        {"module does not load", "/nonexistent/m.so", "", 1},
        {"export missing", COM_TEST_NO_EXPORTS, "", 1},
        {"failing HRESULT", "COM_TEST_FAIL_REGISTER=1", ": DllRegisterServer = 0x80040201\n", 1},
        {"one bad module fails the run, the others still run", "/nonexistent/m.so " + server,
         ": DllRegisterServer = 0x00000000\n", 1},
    };
    // The COM_TEST_FAIL_REGISTER row is a marker rather than real arguments. The loop sets the
    // variable, which the child inherits, and runs the plain server instead. The variable is unset
    // after every run so later rows do not see it. A non-empty expected line gets the server path
    // put in front.
    for (auto& c : cases) {
        std::string args = c.args;
        std::string expected = c.out;
        if (args == "COM_TEST_FAIL_REGISTER=1") {
            setenv("COM_TEST_FAIL_REGISTER", "1", 1);
            args = server;
        }
        if (!expected.empty()) expected = server + expected;
        Outcome o = RunRegsvr(args);
        unsetenv("COM_TEST_FAIL_REGISTER");
        EXPECT_EQ(o.out, expected) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
    }
}

// Someone who cannot change the machine scope (root's, readable by everyone) registers in their
// own user scope, is told so, and unregisters from there; the machine's hive stays as it was and
// a change of HKLM names its file and owner.
TEST_F(Regsvr, AUserWhoCannotChangeTheMachineScopeRegistersForThemselves) {
    // Root is needed so setpriv can run the tools as uid and gid 65534. The prefix becomes 0755,
    // so that user can read the machine scope but not change it. The user scope directory is given
    // to that user so it can write there.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    testing_support::TempDir user;
    testing_support::ScopedEnv userEnv(registry::kUserScopeVariable, user.str());
    ASSERT_EQ(0, ::chmod(prefix.dir().str().c_str(), 0755));
    ASSERT_EQ(0, ::chown(user.str().c_str(), testing_support::kNobody, testing_support::kNobody));
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const std::string server = COM_TEST_SERVER;
    const std::string hive = registry::UserHiveFilePath();

    // With standard error merged, the notice about the user scope comes before the report line.
    Outcome reg = testing_support::RunCommand(asNobody + REGSVR_PATH + " " + server + " 2>&1");
    EXPECT_EQ(reg.out, "regsvr: the machine scope " + prefix.dir().str() + " belongs to root: registering for you only, in " +
                           hive + "\n" + server + ": DllRegisterServer = 0x00000000\n");
    EXPECT_EQ(reg.status, 0);
    {
        testing_support::UnprivilegedScope nobody;  // root may not read a scope another user owns
        EXPECT_TRUE(Registered());
        EXPECT_TRUE(registry::KeyExists(HKEY_CURRENT_USER, "Software\\Classes\\ComTest.Sample"));
        EXPECT_FALSE(registry::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\ComTest.Sample"));
    }

    // reg run by that user on HKLM is refused with status 1, and the message names the hive file
    // and its owner.
    Outcome denied = testing_support::RunCommand(asNobody + REG_PATH + " add 'HKLM\\SOFTWARE\\X' /f 2>&1");
    EXPECT_EQ(denied.out, "ERROR: Access is denied to the registry file " + registry::HiveFilePath() +
                              ", which belongs to root.\n");
    EXPECT_EQ(denied.status, 1);

    // Unregistering also reports that it works in the user's own scope.
    Outcome unreg = testing_support::RunCommand(asNobody + REGSVR_PATH + " /u " + server + " 2>&1");
    EXPECT_THAT(unreg.out, testing::HasSubstr("unregistering for you only, in " + hive));
    EXPECT_EQ(unreg.status, 0);
    testing_support::UnprivilegedScope nobody;
    EXPECT_FALSE(Registered());
}

}  // namespace
