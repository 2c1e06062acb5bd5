// Choosing the backend: by the host, by CHEQUESIGN_UI, by default; and the none backend.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/open_file.h"
#include "tests/ui/ui_fixture.h"

namespace {

using testing_support::ScopedEnv;
using ui_test::UiTest;

// Opens /dev/tty with O_NOCTTY so the probe cannot make it the process's controlling terminal; the
// open fails, and this returns false, when the process has no terminal to use.
bool HasTerminal() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Each entry point reports that nothing was shown (0 for a message box, kDialogNotShown,
// NotShown), and each of the three calls leaves one transcript line, the dialog's being the
// second.
TEST_F(UiTest, NoneBackendShowsNothing) {
    ScopedEnv none("CHEQUESIGN_UI", "none");
    EXPECT_EQ(ui::CurrentBackendName(), "none");
    EXPECT_EQ(MessageBoxA(nullptr, "a", "t", MB_OKCANCEL), 0);
    ui::DialogTemplate tmpl;
    tmpl.id = 7;
    tmpl.caption = "Seven";
    ui::DialogHandler handler;
    EXPECT_EQ(ui::RunModal(tmpl, handler), ui::kDialogNotShown);
    EXPECT_EQ(ui::ShowOpenFileDialog({}).outcome, ui::OpenFileOutcome::NotShown);
    const std::vector<std::string> lines = Transcript();
    ASSERT_EQ(lines.size(), 3u) << TranscriptText();
    EXPECT_EQ(lines[1], "dialog 7 caption=\"Seven\" answer=unavailable");
}

TEST_F(UiTest, EnvironmentIsReadAtEachBoxAndAScriptKeepsItsPlace) {
    const std::string other = (dir_.path() / "other").string();
    testing_support::WriteFile(other, "answer no\nanswer yes\n");
    Script("answer ok\nanswer cancel\n");
    EXPECT_EQ(MessageBoxA(nullptr, "a", "t", MB_OKCANCEL), IDOK);
    {
        // While set, this other script answers from its own first line, so the Yes/No box gets
        // "answer no" and returns IDNO.
        ScopedEnv switched("CHEQUESIGN_UI", "script:" + other);
        EXPECT_EQ(ui::CurrentBackendName(), "script:" + other);
        EXPECT_EQ(MessageBoxA(nullptr, "b", "t", MB_YESNO), IDNO);
    }
    // Back to the first script: it was opened again, so it starts over.
    EXPECT_EQ(MessageBoxA(nullptr, "c", "t", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "d", "t", MB_OKCANCEL), IDCANCEL);
}

TEST_F(UiTest, HostChoiceWinsOverTheEnvironmentUntilReset) {
    const std::string hostScript = (dir_.path() / "host").string();
    testing_support::WriteFile(hostScript, "answer retry\n");
    Script("answer cancel\n");
    // Three choices the host may not make: an unknown backend, a script with no path and a script
    // file that does not exist; each returns false and leaves the environment's script in place.
    EXPECT_FALSE(ui::SetBackend("window"));
    EXPECT_FALSE(ui::SetBackend("script:"));
    EXPECT_FALSE(ui::SetBackend("script:" + (dir_.path() / "missing").string()));
    ASSERT_TRUE(ui::SetBackend("script:" + hostScript));
    EXPECT_EQ(ui::CurrentBackendName(), "script:" + hostScript);
    EXPECT_EQ(MessageBoxA(nullptr, "a", "t", MB_RETRYCANCEL), IDRETRY);
    // Drops the host's choice, so the next box reads the environment's script and gets its single
    // "cancel", which also leaves that script not run out.
    ui::ResetFromEnvironment();
    EXPECT_EQ(MessageBoxA(nullptr, "b", "t", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_FALSE(ui::ScriptRanOut());
}

TEST_F(UiTest, WithoutAChoiceTheTerminalIsUsedWhenThereIsOne) {
    // A nullopt value unsets the variable, and the expected name follows whether this machine has
    // a terminal, so the check holds either way.
    ScopedEnv unset("CHEQUESIGN_UI", std::nullopt);
    EXPECT_EQ(ui::CurrentBackendName(), HasTerminal() ? "terminal" : "none");
}

TEST_F(UiTest, UnusableChoiceInTheEnvironmentShowsNothingAndSaysWhy) {
    // Both specs are unusable: each box returns 0 and the transcript gets the reason.
    for (const std::string& spec : {std::string("window"), "script:" + (dir_.path() / "missing").string()}) {
        ScopedEnv bad("CHEQUESIGN_UI", spec);
        EXPECT_EQ(MessageBoxA(nullptr, "a", "t", MB_OK), 0) << spec;
    }
    const std::string log = TranscriptText();
    EXPECT_NE(log.find("unknown UI backend \"window\""), std::string::npos) << log;
    EXPECT_NE(log.find("cannot read script"), std::string::npos) << log;
}

}  // namespace
