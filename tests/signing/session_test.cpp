// The token session lifecycle against the scriptable test module: the Cryptoki calls made, the
// status codes left, the clean-up order and the message boxes shown.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

#include "platform/registry/registry.h"
#include "tests/signing/mock_token.h"
#include "tests/signing/signing_client.h"
#include "tests/support/run_command.h"
#include "tests/support/ui_script.h"

namespace ts = testing_support;
using Names = std::vector<std::string>;

namespace {

// Appends then to a copy of first; used to put a retry answer ahead of the login steps.
std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

class SessionTest : public ::testing::Test {
protected:
    ts::MockToken token;
    ts::SigningClient control;
};

TEST_F(SessionTest, OpenSessionOpensOnTheFirstListedSlotAndCloseSessionTakesItDown) {
    ts::UiScript ui(ts::kMockTokenLogin);
    // 7 is listed before 3, so the session opening on slot 7 shows the first listed slot is used,
    // not the lowest.
    unsigned long slots[] = {7, 3};
    token.setSlots(slots, 2);

    EXPECT_TRUE(control.openSession());
    EXPECT_EQ(control.getErrorCode(), "0");
    Names calls = token.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "C_Initialize(null)");
    // Two C_GetSlotList calls: the first, with a null buffer, asks for the count; the second fills
    // the list. The leading 1 asks for slots with a token present.
    EXPECT_EQ(calls[1], "C_GetSlotList(1,null)");
    EXPECT_EQ(calls[2], "C_GetSlotList(1,ptr)");
    EXPECT_EQ(calls[3], "C_OpenSession(slot=7,flags=7,app=null,notify=null)");

    token.ClearLog();
    EXPECT_TRUE(control.closeSession());
    // Closing takes the session down in this order: logout, close, finalize.
    EXPECT_EQ(token.Calls(), (Names{"C_Logout(session=85)", "C_CloseSession(session=85)", "C_Finalize(null)"}));
    EXPECT_EQ(control.getErrorCode(), "0");
    EXPECT_TRUE(ui.Shown("Please Insert Smartcard").empty());
}

struct SessionFailureRow {
    const char* name;
    const char* failing;       // the function that fails
    int callIndex;             // which of its calls fails (0 = first)
    unsigned long rv;
    const char* cleanupFails;  // a clean-up call that fails too, or null
    Names expectedCalls;
    const char* expectedCode;
    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const SessionFailureRow& c, std::ostream* os) { *os << c.name; }
};

class SessionFailureTest : public SessionTest, public ::testing::WithParamInterface<SessionFailureRow> {};

TEST_P(SessionFailureTest, FailsWithTheCodeAndCleansUpInOrder) {
    const SessionFailureRow& row = GetParam();
    ts::UiScript ui(ts::kMockTokenLogin);
    // Zeros are queued ahead of the failing code so earlier calls of the same function go through.
    // In ListFails, callIndex is 1: the count query gets 0 and the list call gets 0x150.
    for (int i = 0; i < row.callIndex; ++i) token.pushRv(row.failing, 0);
    token.pushRv(row.failing, row.rv);
    // A clean-up call failing as well, with 0x5, checks which code is left in the end.
    if (row.cleanupFails) token.pushRv(row.cleanupFails, 0x5);

    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(token.Names(), row.expectedCalls);
    EXPECT_EQ(control.getErrorCode(), row.expectedCode);
}

// Codes are reported in decimal: 0x30 gives 48, 0x150 gives 336 and 0xB0 gives 176. 0x80000001 is
// read as a signed 32-bit value, giving -2147483647. In FailingCleanupReplacesTheCode,
// C_Finalize's 5 overwrites the 176 of C_OpenSession.
INSTANTIATE_TEST_SUITE_P(
    Rows, SessionFailureTest,
    ::testing::Values(
        SessionFailureRow{"InitializeFails", "C_Initialize", 0, 0x6, nullptr, {"C_Initialize"}, "6"},
        SessionFailureRow{"VendorCodeReadsNegative", "C_Initialize", 0, 0x80000001ul, nullptr, {"C_Initialize"},
                   "-2147483647"},
        // Not a 32-bit value, and its low half is zero: still a failure, with a non-zero code.
        SessionFailureRow{"BeyondThirtyTwoBitsIsNoSuccess", "C_Initialize", 0, 0x100000000ul, nullptr, {"C_Initialize"},
                   "5"},
        SessionFailureRow{"CountQueryFails", "C_GetSlotList", 0, 0x30, nullptr,
                   {"C_Initialize", "C_GetSlotList", "C_Finalize"}, "48"},
        SessionFailureRow{"ListFails", "C_GetSlotList", 1, 0x150, nullptr,
                   {"C_Initialize", "C_GetSlotList", "C_GetSlotList", "C_Finalize"}, "336"},
        SessionFailureRow{"OpenSessionFails", "C_OpenSession", 0, 0xB0, nullptr,
                   {"C_Initialize", "C_GetSlotList", "C_GetSlotList", "C_OpenSession", "C_Finalize"}, "176"},
        SessionFailureRow{"FailingCleanupReplacesTheCode", "C_OpenSession", 0, 0xB0, "C_Finalize",
                   {"C_Initialize", "C_GetSlotList", "C_GetSlotList", "C_OpenSession", "C_Finalize"}, "5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, ASlotCountTooLargeToBeRealFailsTheStepAndFinalizes) {
    ts::UiScript ui({});
    // Both the largest unsigned long and 65537 are refused after the count query, without a list
    // call; the module is finalized and the code is 5.
    for (unsigned long count : {~0UL, 65537UL}) {
        token.ClearLog();
        token.pushSlotCount(count);
        EXPECT_FALSE(control.openSession()) << count;
        EXPECT_EQ(token.Names(), (Names{"C_Initialize", "C_GetSlotList", "C_Finalize"})) << count;
        EXPECT_EQ(control.getErrorCode(), "5") << count;
    }
}

TEST_F(SessionTest, NoTokenAsksAgainOnEachRetryUntilOneIsPresent) {
    ts::UiScript ui({"answer retry", "answer retry", "answer cancel"});
    for (int i = 0; i < 3; ++i) token.pushSlotCount(0);

    EXPECT_FALSE(control.openSession());
    // Each retry repeats only the count query while it returns 0; the list call is never made, and
    // Cancel finalizes.
    EXPECT_EQ(token.Names(), (Names{"C_Initialize", "C_GetSlotList", "C_GetSlotList", "C_GetSlotList", "C_Finalize"}));
    auto boxes = ui.Shown("Please Insert Smartcard");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].find("title=\"Signing\""), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("buttons=retrycancel"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("icon=information"), std::string::npos) << boxes[0];
    EXPECT_EQ(control.getErrorCode(), "444");
}

TEST_F(SessionTest, RetryAfterTheTokenArrivesContinuesWithTheSession) {
    // The retry answer is used up by the insert-card box, and the login steps that follow serve
    // the PIN dialog.
    ts::UiScript ui(With({"answer retry"}, ts::kMockTokenLogin));
    token.pushSlotCount(0);
    EXPECT_TRUE(control.openSession());
    EXPECT_EQ(ui.Shown("Please Insert Smartcard").size(), 1u);
    Names names = token.Names();
    // The zero count, the repeated count query and the list call make three C_GetSlotList calls
    // before the session opens.
    EXPECT_EQ(Names(names.begin(), names.begin() + 5),
              (Names{"C_Initialize", "C_GetSlotList", "C_GetSlotList", "C_GetSlotList", "C_OpenSession"}));
}

TEST_F(SessionTest, CancelAtInsertSmartcardGives444AndFinalizes) {
    ts::UiScript ui({"answer cancel"});
    token.pushSlotCount(0);
    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(control.getErrorCode(), "444");
    EXPECT_EQ(token.Names(), (Names{"C_Initialize", "C_GetSlotList", "C_Finalize"}));
}

// The second openSession leaves the first session alone: only C_Initialize reaches the module, and
// closeSession still succeeds afterwards.
TEST_F(SessionTest, SecondOpenSessionWithoutFinalizeFailsWith401AndKeepsTheFirst) {
    ts::UiScript ui(ts::kMockTokenLogin);
    ASSERT_TRUE(control.openSession());
    token.ClearLog();
    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(control.getErrorCode(), "401");
    EXPECT_EQ(token.Names(), (Names{"C_Initialize"}));
    EXPECT_TRUE(control.closeSession());
}

TEST_F(SessionTest, CloseSessionWhenNobodyIsLoggedInKeeps257AndStillCloses) {
    ts::UiScript ui(ts::kMockTokenLogin);
    ASSERT_TRUE(control.openSession());
    token.pushRv("C_Logout", 0x101);
    // A failing C_Logout does not stop the close: C_CloseSession and C_Finalize still run, the
    // result is true, and the logout's 257 stays as the code.
    EXPECT_TRUE(control.closeSession());
    EXPECT_EQ(token.Names().back(), "C_Finalize");
    EXPECT_EQ(control.getErrorCode(), "257");
}

TEST_F(SessionTest, EndSessionAndFinalizeAlwaysAnswerTrue) {
    ts::UiScript ui(ts::kMockTokenLogin);
    ASSERT_TRUE(control.openSession());
    ASSERT_TRUE(control.closeSession());
    // Nothing open any more: the module's own codes report the wrong order.
    EXPECT_TRUE(control.endSession());
    EXPECT_EQ(control.getErrorCode(), "179");
    EXPECT_TRUE(control.finalize());
    EXPECT_EQ(control.getErrorCode(), "400");
}

// The second instance logs out the session the first opened, and a failed C_Initialize through the
// second leaves "6" in both instances, so the token context and the status code are shared.
TEST_F(SessionTest, TwoInstancesShareOneTokenContext) {
    ts::UiScript ui(ts::kMockTokenLogin);
    ts::SigningClient second;
    ASSERT_TRUE(control.openSession());
    token.ClearLog();
    EXPECT_TRUE(second.closeSession());
    EXPECT_EQ(token.Calls().front(), "C_Logout(session=85)");
    token.pushRv("C_Initialize", 0x6);
    EXPECT_FALSE(second.openSession());
    EXPECT_EQ(control.getErrorCode(), "6");
    EXPECT_EQ(second.getErrorCode(), "6");
}

TEST(SessionRegistryTest, UnreadableValueShowsTheMessageAndFailsWith421) {
    ts::ScopedPrefix prefix;
    ts::UiScript ui({"answer ok"});
    // The key is created without the SigningComponent value, so the control finds the key but
    // cannot read the value.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\OVREL\\SIGN", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ts::SigningClient control;
    EXPECT_FALSE(control.openSession());
    auto boxes = ui.Shown("Reg could not be opened");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("buttons=ok"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("icon=exclamation"), std::string::npos) << boxes[0];
    EXPECT_EQ(control.getErrorCode(), "421");
}

TEST(SessionModuleTest, ModuleThatCannotBeLoadedFailsWith420WithoutCallingAnything) {
    ts::ScopedPrefix prefix;
    ts::UiScript ui({});
    // The file does not exist, so the load fails before any Cryptoki call.
    ts::SetSigningComponent(prefix.dir().str() + "/no-such-module.so");
    ts::SigningClient control;
    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(control.getErrorCode(), "420");
    // closeSession still returns true, and it keeps the 420 from the failed load.
    EXPECT_TRUE(control.closeSession());
    EXPECT_EQ(control.getErrorCode(), "420");
    EXPECT_TRUE(ui.Transcript().empty());
}

TEST(SessionModuleTest, FunctionTheModuleLacksFailsWith84AndTheRestStillRuns) {
    ts::MockToken token("mock_cryptoki_nologout");
    ts::UiScript ui(ts::kMockTokenLogin);
    ts::SigningClient control;
    ASSERT_TRUE(control.openSession());
    token.ClearLog();
    EXPECT_TRUE(control.closeSession());
    // The module lacks C_Logout, so that step is skipped with 84, while closing and finalizing
    // still run.
    EXPECT_EQ(token.Names(), (Names{"C_CloseSession", "C_Finalize"}));
    EXPECT_EQ(control.getErrorCode(), "84");
}

}  // namespace

namespace {

// The default module name goes through the system's search order: a host whose library path holds
// a "pk2priv.dll" gets that module; without one, the load fails and so does openSession (420).
TEST(SessionDefaultModuleTest, WithoutTheKeyTheDefaultNameIsLoadedThroughTheSearchPath) {
    ts::ScopedPrefix emptyRegistry;
    ts::TempDir libraryDir;
    // The test module is copied under the default name, so a load through the search path finds
    // it.
    std::filesystem::copy_file(ts::MockModulePath(), libraryDir.path() / "pk2priv.dll");
    const std::string host = std::string(CS_BUILD_DIR) + "/bin/comcall --ui none --module " + ts::SigningModulePath() +
                             " " + GuidToString(signing_ids::kControlClsid) + " openSession getErrorCode";
    // The token answered, and the PIN dialog could not be shown: no message box came first.
    EXPECT_EQ(ts::RunOrThrow("LD_LIBRARY_PATH=" + libraryDir.str() + " " + host),
              "openSession = False\ngetErrorCode = \"444\"\n");
    // Without LD_LIBRARY_PATH pointing at the copy, the default name cannot be found and
    // openSession fails with 420.
    EXPECT_EQ(ts::RunOrThrow(host), "openSession = False\ngetErrorCode = \"420\"\n");
}

}  // namespace
