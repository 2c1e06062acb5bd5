// Modules that hand out their entry points only through C_GetFunctionList (as p11-kit's proxy
// does): the control reaches them with the same calls, arguments and status codes as a module that
// exports every name, and asks for the list once per load.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/signing/mock_token.h"
#include "tests/signing/signing_client.h"
#include "tests/support/com_registration.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_script.h"

namespace ts = testing_support;
using Lines = std::vector<std::string>;

namespace {

// What a host sees and what the token received over one signing operation.
struct Outcome {
    Lines results;  // each call's result and the status code after it
    Lines calls;    // the module's log
    unsigned long listRequests = 0;
    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend void PrintTo(const Outcome& r, std::ostream* os) {
        for (const std::string& line : r.results) *os << "\n  " << line;
        for (const std::string& line : r.calls) *os << "\n    " << line;
    }
};

// A scripted failure (or none) on the road of open, sign, certificate, close.
struct Scenario {
    const char* name;
    const char* failing;  // the function whose next call fails, or null
    unsigned long rv;
    friend void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }
};

Outcome SignThrough(const char* variant, const Scenario& scenario) {
    ts::MockToken token(variant);
    ts::RegisterModule(std::string(CS_BUILD_DIR) + "/lib/Base64Lib.so");
    ts::TempDir cwdDir;
    ts::ScopedCwd cwd{cwdDir.path()};
    ts::UiScript ui(ts::kMockTokenLogin);
    if (scenario.failing != nullptr) token.pushRv(scenario.failing, scenario.rv);
    ts::SigningClient control;

    Outcome run;
    auto note = [&](const std::string& what, const std::string& result) {
        run.results.push_back(what + " = " + result + ", code " + control.getErrorCode());
    };
    note("openSession", control.openSession() ? "true" : "false");
    note("signing", control.signing("cheque"));
    note("getCertificate", control.getCertificate());
    note("closeSession", control.closeSession() ? "true" : "false");
    run.calls = token.Calls();
    run.listRequests = token.functionListRequests();
    return run;
}

class FunctionListTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(FunctionListTest, ListOnlyModuleGetsTheSameCallsAndCodesAsTheFullModule) {
    Outcome full = SignThrough("mock_cryptoki", GetParam());
    Outcome listOnly = SignThrough("mock_cryptoki_listonly", GetParam());
    EXPECT_EQ(full.listRequests, 0u) << "a module that exports the names is never asked for its list";
    EXPECT_EQ(listOnly.listRequests, 1u) << "asked once for the whole load";
    listOnly.listRequests = full.listRequests;
    EXPECT_EQ(listOnly, full);
    EXPECT_FALSE(full.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, FunctionListTest,
    ::testing::Values(Scenario{"AllSucceed", nullptr, 0}, Scenario{"InitializeFails", "C_Initialize", 0x6},
                      Scenario{"OpenSessionFails", "C_OpenSession", 0xE0},
                      Scenario{"LoginRefused", "C_Login", 0xA4}, Scenario{"SignFails", "C_Sign", 0x30},
                      Scenario{"CertificateValueFails", "C_GetAttributeValue", 0x12},
                      Scenario{"LogoutFails", "C_Logout", 0x101}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(FunctionListLoadTest, TheListIsAskedForAgainOnEachLoad) {
    ts::MockToken token("mock_cryptoki_listonly");
    ts::SigningClient control;
    for (int load = 1; load <= 2; ++load) {
        ts::UiScript ui(ts::kMockTokenLogin);
        ASSERT_TRUE(control.openSession()) << control.getErrorCode();
        EXPECT_TRUE(control.closeSession());
        EXPECT_EQ(control.getErrorCode(), "0");
        EXPECT_EQ(token.functionListRequests(), static_cast<unsigned long>(load));
    }
}

// Missing both ways: a module without the names and without a list, a list that is refused, and a
// list whose entry is null all fail as a missing function does (84), and the rest still runs.
TEST(FunctionListLoadTest, ModuleWithoutTheFunctionEitherWayFailsWith84) {
    {
        ts::ScopedPrefix prefix;
        ts::UiScript ui({});
        ts::SetSigningComponent(ts::MockModulePath("fake_base64"));  // a module with no Cryptoki at all
        ts::SigningClient control;
        EXPECT_FALSE(control.openSession());
        EXPECT_EQ(control.getErrorCode(), "84");
        EXPECT_TRUE(ui.Transcript().empty());
    }
    {
        ts::MockToken token("mock_cryptoki_listonly");
        ts::UiScript ui({});
        token.setRv("C_GetFunctionList", 0x5);
        ts::SigningClient control;
        EXPECT_FALSE(control.openSession());
        EXPECT_EQ(control.getErrorCode(), "84");
        EXPECT_TRUE(token.Calls().empty());
        EXPECT_EQ(token.functionListRequests(), 1u) << "a refused list is not asked for again in the same load";
    }
    {
        ts::MockToken token("mock_cryptoki_nologout");  // exports the list too, without C_Logout in it
        ts::UiScript ui(ts::kMockTokenLogin);
        ts::SigningClient control;
        ASSERT_TRUE(control.openSession());
        token.ClearLog();
        EXPECT_TRUE(control.closeSession());
        EXPECT_EQ(token.Calls(), (Lines{"C_CloseSession(session=85)", "C_Finalize(null)"}));
        EXPECT_EQ(control.getErrorCode(), "84");
        EXPECT_EQ(token.functionListRequests(), 1u);
    }
}

}  // namespace
