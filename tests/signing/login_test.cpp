// The login step of openSession against the scriptable test module: the PIN dialog, the retry
// messages, the process-wide count of tries, and what reaches C_Login.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "tests/signing/mock_token.h"
#include "tests/signing/signing_client.h"
#include "tests/support/ui_script.h"

namespace ts = testing_support;
using Lines = std::vector<std::string>;

namespace {

// The control reports status codes in decimal, so this value is expected as "160" from
// getErrorCode after the last wrong PIN.
constexpr unsigned long kWrongPinCode = 0xA0;  // the module's CKR_PIN_INCORRECT

// Concatenates UI scripts in the given order, so a test can chain dialog steps; for example
// Join({kWrong, {"answer retry"}}) gives "type 201 9999", "click OK", "answer retry".
Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// One pass through the PIN dialog: type into control 201, then press OK.
Lines Pin(const std::string& pin) { return {"type 201 " + pin, "click OK"}; }
// Matches the PIN in kMockTokenLogin, so this login succeeds; kWrong differs from it and fails at
// C_Login.
const Lines kRight = Pin("1234");
const Lines kWrong = Pin("9999");

class LoginTest : public ::testing::Test {
protected:
    // ASSERT here stops the test before its body runs if that first login fails. The log is
    // cleared afterwards so each test reads only the calls its own openSession makes.
    void SetUp() override {
        // The count of tries belongs to the process: start every case from a successful login.
        ts::UiScript ui(kRight);
        ASSERT_TRUE(control.openSession());
        ASSERT_TRUE(control.closeSession());
        token.ClearLog();
    }
    // rfind with position 0 is a prefix test, so "C_Logout" entries are not kept.
    std::vector<std::string> LoginCalls() const {
        std::vector<std::string> logins;
        for (const std::string& c : token.Calls())
            if (c.rfind("C_Login", 0) == 0) logins.push_back(c);
        return logins;
    }
    // The closing quote after the number pins it exactly: for number 1 it matches text ending in
    // blocked:1" but not blocked:12".
    static std::size_t FailureMessages(const ts::UiScript& ui, int number) {
        return ui.Shown("blocked:" + std::to_string(number) + "\"").size();
    }

    // Members are built in declaration order and destroyed in reverse, so the token and its
    // registry entry exist before the control is built and outlive it.
    ts::MockToken token;
    ts::SigningClient control;
};

TEST_F(LoginTest, RightPinLogsInWithTheBytesOfThePin) {
    ts::UiScript ui(kRight);
    EXPECT_TRUE(control.openSession());
    EXPECT_EQ(control.getErrorCode(), "0");
    // 31323334 are the hex bytes of "1234", and user=1 is the PKCS#11 normal user.
    EXPECT_EQ(LoginCalls(), Lines{"C_Login(session=85,user=1,pin=31323334,len=4)"});
    auto dialogs = ui.Shown("dialog 201");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("caption=\"PIN\""), std::string::npos) << dialogs[0];
    EXPECT_NE(dialogs[0].find("201=\"****\""), std::string::npos) << "masked in the transcript: " << dialogs[0];
    EXPECT_EQ(ui.Transcript().size(), 1u);
    Lines names = token.Names();
    // A successful openSession leaves the session open, so no close call appears until
    // closeSession below.
    EXPECT_EQ(std::count(names.begin(), names.end(), "C_CloseSession"), 0);
    control.closeSession();
}

// The PIN reaches C_Login as at most 8 characters in the ANSI code page (1252), typed as UTF-8.
TEST_F(LoginTest, ThePinReachesTheTokenAsItsCodePageBytes) {
    // Each row traces a typed PIN to the bytes C_Login gets. In the second row, five UTF-8 bytes
    // for two characters become one byte each, e9 and 80, so with "12" the logged pin is e9803132
    // with len 4. In the last row, a three-byte character outside the code page becomes "?" (3f).
    // The mask counts characters, not bytes: nine two-byte characters give eight stars.
    const struct {
        const char* name;
        const char* typed;
        const char* tokenPin;  // the bytes the token expects
        const char* logged;    // C_Login's pin and len
        const char* masked;
    } cases[] = {
        {"ninth character refused", "123456789", "12345678", "pin=3132333435363738,len=8", "********"},
        {"code page characters", "\xC3\xA9\xE2\x82\xAC" "12", "\xE9\x80" "12", "pin=e9803132,len=4", "****"},
        {"eight characters of sixteen bytes, ninth refused", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9", "pin=e9e9e9e9e9e9e9e9,len=8", "********"},
        {"outside the code page", "\xE6\x97\xA5" "1", "?1", "pin=3f31,len=2", "**"},
    };
    for (const auto& c : cases) {
        token.ClearLog();
        // The token accepts only these bytes, so any other conversion would make C_Login fail and
        // openSession return false.
        token.setPin(c.tokenPin);
        ts::UiScript ui(Pin(c.typed));
        EXPECT_TRUE(control.openSession()) << c.name;
        EXPECT_EQ(LoginCalls(), Lines{std::string("C_Login(session=85,user=1,") + c.logged + ")"}) << c.name;
        auto dialogs = ui.Shown("dialog 201");
        ASSERT_EQ(dialogs.size(), 1u) << c.name;
        EXPECT_NE(dialogs[0].find(std::string("201=\"") + c.masked + "\""), std::string::npos) << dialogs[0];
        // Closing per row lets the next row open a fresh session.
        control.closeSession();
    }
}

struct ClosedWithoutOk {
    const char* name;
    Lines script;
    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const ClosedWithoutOk& c, std::ostream* os) { *os << c.name; }
};

class DialogClosedTest : public LoginTest, public ::testing::WithParamInterface<ClosedWithoutOk> {};

// The wrong PIN drops the count; closing the dialog on the second prompt ends with 444 after one
// C_Login. The second openSession shows blocked:2 after one wrong PIN, so closing the dialog must
// have put the count back to 3.
TEST_P(DialogClosedTest, Gives444ClosesTheSessionAndRestoresTheTries) {
    {
        // One wrong PIN first, so the count is below 3 when the dialog is closed.
        ts::UiScript ui(Join({kWrong, {"answer retry"}, GetParam().script}));
        EXPECT_FALSE(control.openSession());
        EXPECT_EQ(control.getErrorCode(), "444");
        Lines names = token.Names();
        EXPECT_EQ(Lines(names.end() - 2, names.end()), (Lines{"C_CloseSession", "C_Finalize"}));
        EXPECT_EQ(LoginCalls().size(), 1u);
    }
    ts::UiScript ui(Join({kWrong, {"answer cancel"}}));
    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(FailureMessages(ui, 2), 1u) << "the count was set back to 3";
}

// "unavailable" stands for a dialog that could not be shown, and it ends the same way as the three
// closing gestures.
INSTANTIATE_TEST_SUITE_P(Ways, DialogClosedTest,
                         ::testing::Values(ClosedWithoutOk{"CancelButton", {"click Cancel"}},
                                           ClosedWithoutOk{"Escape", {"escape"}},
                                           ClosedWithoutOk{"CloseBox", {"close"}},
                                           ClosedWithoutOk{"NotShown", {"unavailable"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each OK with nothing typed brings a message instead of a C_Login, and Retry reopens the dialog.
// After three empty tries, Cancel ends with 160 and the module is still finalized.
TEST_F(LoginTest, EmptyPinAsksAgainWithoutCallingTheTokenAndCancelGives160) {
    ts::UiScript ui({"click OK", "answer retry", "click OK", "answer retry", "click OK", "answer cancel"});
    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(control.getErrorCode(), "160");
    EXPECT_EQ(ui.Shown("Plese Enter PIN").size(), 3u);
    EXPECT_TRUE(LoginCalls().empty());
    EXPECT_EQ(token.Names().back(), "C_Finalize");
}

// An empty OK first, then one wrong PIN: the message still says 2, so the empty try did not use a
// try.
TEST_F(LoginTest, EmptyAttemptsDoNotCountAsWrongPins) {
    ts::UiScript ui(Join({{"click OK", "answer retry"}, kWrong, {"answer cancel"}}));
    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(FailureMessages(ui, 2), 1u);
    auto box = ui.Shown("blocked:2");
    ASSERT_EQ(box.size(), 1u);
    // The search string holds a backslash followed by n, so the transcript records the newline
    // escaped.
    EXPECT_NE(box[0].find("text=\"User PIN verification failed.\\nNumber of incorrect presentations after which "
                          "PIN will be blocked:2\""),
              std::string::npos)
        << box[0];
    EXPECT_NE(box[0].find("buttons=retrycancel icon=information"), std::string::npos) << box[0];
}

// With three tries, messages follow the first two wrong PINs only, and the third C_Login's own
// code becomes the result.
TEST_F(LoginTest, ThreeWrongPinsShow2Then1AndEndWithTheModulesCodeThenFailAtOnce) {
    {
        ts::UiScript ui(Join({kWrong, {"answer retry"}, kWrong, {"answer retry"}, kWrong}));
        EXPECT_FALSE(control.openSession());
        EXPECT_EQ(control.getErrorCode(), std::to_string(kWrongPinCode));
        EXPECT_EQ(FailureMessages(ui, 2), 1u);
        EXPECT_EQ(FailureMessages(ui, 1), 1u);
        EXPECT_EQ(ui.Shown("blocked:").size(), 2u) << "no message after the last allowed attempt";
        EXPECT_EQ(LoginCalls().size(), 3u);
        EXPECT_EQ(token.Names().back(), "C_Finalize");
    }
    {
        // The count is used up now, so one wrong PIN ends openSession at once, with no message.
        ts::UiScript ui(kWrong);
        EXPECT_FALSE(control.openSession());
        EXPECT_TRUE(ui.Shown("blocked:").empty()) << "the next openSession fails at the first wrong PIN";
    }
    {
        // The right PIN succeeds and restores the count, so the wrong PIN in the next openSession
        // shows 2 again.
        ts::UiScript ui(Join({kRight, kWrong, {"answer cancel"}}));
        EXPECT_TRUE(control.openSession());
        EXPECT_TRUE(control.closeSession());
        EXPECT_FALSE(control.openSession());
        EXPECT_EQ(FailureMessages(ui, 2), 1u) << "a successful login restores 3";
    }
}

// Cancelling at a failure message gives 444, unlike running out of tries, and it leaves the count
// as it was rather than restoring 3.
TEST_F(LoginTest, CancelAtTheMessageGives444AndKeepsTheCount) {
    {
        ts::UiScript ui(Join({kWrong, {"answer retry"}, kWrong, {"answer cancel"}}));
        EXPECT_FALSE(control.openSession());
        EXPECT_EQ(control.getErrorCode(), "444");
        EXPECT_EQ(FailureMessages(ui, 1), 1u);
    }
    ts::UiScript ui(Join({kWrong, {"answer cancel"}}));
    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(FailureMessages(ui, 1), 1u) << "the next openSession shows the same number";
}

// Retry reopens the dialog with the previous text kept, shown as two stars. OK without typing then
// sends "99" (3939) a second time.
TEST_F(LoginTest, AfterAWrongPinTheDialogShowsTheLastTextMasked) {
    ts::UiScript ui(Join({Pin("99"), {"answer retry", "click OK"}}));
    EXPECT_FALSE(control.openSession());
    auto dialogs = ui.Shown("dialog 201");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_NE(dialogs[1].find("201=\"**\""), std::string::npos) << dialogs[1];
    EXPECT_EQ(LoginCalls(), (Lines{"C_Login(session=85,user=1,pin=3939,len=2)",
                                   "C_Login(session=85,user=1,pin=3939,len=2)"}));
}

// 0xA4 from C_Login is reported as its decimal 164. No message box is shown, and the session is
// closed and the module finalized.
TEST_F(LoginTest, LockedPinFailsWith164WithoutAMessage) {
    ts::UiScript ui(kRight);
    token.pushRv("C_Login", 0xA4);
    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(control.getErrorCode(), "164");
    EXPECT_TRUE(ui.Shown("messagebox").empty());
    Lines names = token.Names();
    EXPECT_EQ(Lines(names.end() - 2, names.end()), (Lines{"C_CloseSession", "C_Finalize"}));
}

struct KeepsTheCount {
    const char* name;
    Lines script;                  // after one wrong PIN and Retry, which leave the count at 2
    std::vector<unsigned long> rv;  // queued C_Login returns (0: the module answers itself)
    const char* code;
    friend void PrintTo(const KeepsTheCount& c, std::ostream* os) { *os << c.name; }
};

class KeepsTheCountTest : public LoginTest, public ::testing::WithParamInterface<KeepsTheCount> {};

// The row runs after one wrong PIN and Retry. Whatever code it fails with, the next openSession's
// first wrong PIN shows 1, the number the count gives after one more wrong PIN.
TEST_P(KeepsTheCountTest, FailsWithItsCodeAndTheNextMessageShowsTheSameNumber) {
    {
        ts::UiScript ui(Join({kWrong, {"answer retry"}, GetParam().script}));
        // In "Locked", the queued 0 lets the module reject the first wrong PIN itself. The row's
        // own wrong PIN then gets 0xA4, which gives 164.
        for (unsigned long rv : GetParam().rv) token.pushRv("C_Login", rv);
        EXPECT_FALSE(control.openSession());
        EXPECT_EQ(control.getErrorCode(), GetParam().code);
        EXPECT_EQ(token.Names().back(), "C_Finalize");
    }
    ts::UiScript ui(Join({kWrong, {"answer cancel"}}));
    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(FailureMessages(ui, 1), 1u) << "the count stayed at 2";
}

// "EmptyThenCancel" types nothing, presses OK, then cancels at the empty-PIN message, giving 160
// without any C_Login.
INSTANTIATE_TEST_SUITE_P(Rows, KeepsTheCountTest,
                         ::testing::Values(KeepsTheCount{"Locked", kWrong, {0, 0xA4}, "164"},
                                           KeepsTheCount{"EmptyThenCancel",
                                                         {"type 201 ", "click OK", "answer cancel"}, {}, "160"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Cancel at the dialog alone would give 444, but the clean-up C_CloseSession returns 0xB3, and its
// decimal 179 is what is left.
TEST_F(LoginTest, AFailingCleanupReplacesTheCode) {
    ts::UiScript ui({"click Cancel"});
    token.pushRv("C_CloseSession", 0xB3);
    EXPECT_FALSE(control.openSession());
    EXPECT_EQ(control.getErrorCode(), "179");
}

}  // namespace
