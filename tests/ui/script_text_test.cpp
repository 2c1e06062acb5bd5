// A script held in memory: it answers like a script file, never touches the disk and wipes the
// text it was given; with the environment's backend to go on with, a person (here a script file)
// answers what it leaves. And the question a program asks before it starts work that needs an
// answer: can anything be shown at all?
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/service.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/test_dialogs.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Keeps the edit's text as it was when OK was pressed.
class Recorder : public ui::DialogHandler {
public:
    void OnCommand(ui::Dialog& dialog, int id) override {
        if (id == IDOK) text = dialog.GetText(ui_test::kEditId);
        DialogHandler::OnCommand(dialog, id);
    }
    std::string text;
};

class ScriptText : public ui_test::UiTest {};

TEST_F(ScriptText, AnswersFromMemoryAndWipesTheText) {
    Script("click Cancel\n");  // the environment's script, which must not be used
    std::string answers = "type 201 12 34\nclick OK\n";
    ASSERT_TRUE(ui::SetScriptText("--pin-fd 3", answers, false));
    EXPECT_EQ(answers, "");
    EXPECT_EQ(ui::CurrentBackendName(), "script:--pin-fd 3");
    const int before = ui::DialogShowings();
    Recorder recorder;
    EXPECT_EQ(ui::RunModal(ui_test::TestTemplate(), recorder), IDOK);
    EXPECT_EQ(recorder.text, "12 34");
    EXPECT_EQ(ui::DialogShowings(), before + 1);
    EXPECT_FALSE(ui::ScriptRanOut());
    EXPECT_EQ(TranscriptText().find("12 34"), std::string::npos) << TranscriptText();

    // Used up: the next dialog is closed, and the running out is told.
    EXPECT_EQ(ui::RunModal(ui_test::TestTemplate(), recorder), IDCANCEL);
    EXPECT_TRUE(ui::ScriptRanOut());
}

TEST_F(ScriptText, ThenTheEnvironmentsBackendAnswersTheRest) {
    Script("click OK\n");
    std::string start = "type 201 ab\n";
    ASSERT_TRUE(ui::SetScriptText("--key-file", start, true));
    EXPECT_EQ(ui::CurrentBackendName(), "script:--key-file then script:" + scriptPath());
    Recorder recorder;
    EXPECT_EQ(ui::RunModal(ui_test::TestTemplate(), recorder), IDOK);
    EXPECT_EQ(recorder.text, "ab");
    EXPECT_FALSE(ui::ScriptRanOut());
    // The file's script is used up in turn.
    EXPECT_EQ(ui::RunModal(ui_test::TestTemplate(), recorder), IDCANCEL);
    EXPECT_TRUE(ui::ScriptRanOut());
}

TEST_F(ScriptText, WhetherAnythingCanBeShown) {
    Script("");
    EXPECT_EQ(ui::WhyNothingCanBeShown(), "");  // a script can always answer
    const int before = ui::DialogShowings();
    {
        testing_support::ScopedEnv none("CHEQUESIGN_UI", "none");
        EXPECT_EQ(ui::WhyNothingCanBeShown(), "CHEQUESIGN_UI=none");
        Recorder recorder;
        EXPECT_EQ(ui::RunModal(ui_test::TestTemplate(), recorder), ui::kDialogNotShown);
    }
    {
        testing_support::ScopedEnv unusable("CHEQUESIGN_UI", "script:" + dir_.str() + "/missing");
        EXPECT_EQ(ui::WhyNothingCanBeShown(), "CHEQUESIGN_UI=script:" + dir_.str() + "/missing, which cannot be used");
    }
    EXPECT_EQ(ui::DialogShowings(), before);  // a dialog that could not be shown is not counted
    ASSERT_TRUE(ui::SetBackend("none"));
    EXPECT_EQ(ui::WhyNothingCanBeShown(), "the program chose the UI backend \"none\"");
}

}  // namespace
