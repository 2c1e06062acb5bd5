// dlgUnlocking on its own: its template, and the OK button, the cancel flag and the two boxes as
// the dialog's events leave them, driven by UI scripts that address the controls by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>

#include "platform/ui/service.h"
#include "signer/dlgUnlocking.h"
#include "signer/dlgUnlocking_layout.h"
#include "tests/signer/software_fixture.h"

namespace signer {
// The tests' way into the dialog's event procedures.
class dlgUnlockingTestAccess {
public:
    // The qualified name calls dlgUnlocking's own Form_Paint without virtual dispatch, so an
    // override can run the dialog's normal paint from inside itself without calling itself again.
    static void Paint(dlgUnlocking& d) { d.dlgUnlocking::Form_Paint(); }
    // Runs the OK click handler directly, outside any scripted click, so a test can reach it in a
    // state that no script line produces.
    static void ClickOK(dlgUnlocking& d) { d.cmdOK_Click(); }
};
}  // namespace signer

namespace {

using signer::dlgUnlocking;
using Lines = std::vector<std::string>;

// Packs x, y, width and height into an array so a whole rectangle is compared in one EXPECT_EQ and
// all four numbers print on a mismatch.
std::array<int, 4> Corners(const ui::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// A path with a space, an apostrophe and escaped bytes, so the path box is shown to keep such a
// path exactly as the file dialog returned it.
const char* kKeyFile = "/keys/Zo\xC3\xAB's key.p12";

// One showing of the dialog: the script lines it consumes, and what Show must leave behind,
// meaning both box texts, whether OK is enabled and the cancel flag.
struct RuleRow {
    const char* name;
    Lines script;  // one showing
    std::string path;
    std::string password;
    bool okEnabled;
    bool cancelled;
    // gtest prints only the row's name for a failing parameter instead of the struct's raw bytes.
    friend void PrintTo(const RuleRow& r, std::ostream* os) { *os << r.name; }
};

// SoftwareTest supplies Script, PathBox, PasswordBox, Boxes and script_; WithParamInterface hands
// each test one RuleRow.
class DialogRules : public SoftwareTest, public ::testing::WithParamInterface<RuleRow> {};

TEST_P(DialogRules, LeaveTheBoxesTheOkButtonAndTheCancelFlag) {
    const RuleRow& row = GetParam();
    Script(row.script);
    dlgUnlocking& dialog = signer::UnlockingDialog();
    ASSERT_TRUE(dialog.Show());
    // Every row's script ends with a line that closes the dialog, so running out of script means
    // the dialog stayed open past the row's last line.
    EXPECT_FALSE(ui::ScriptRanOut());
    EXPECT_EQ(PathBox(), row.path);
    EXPECT_EQ(PasswordBox(), row.password);
    EXPECT_EQ(dialog.Enabled(dlgUnlocking::cmdOK), row.okEnabled);
    EXPECT_EQ(dialog.cancel(), row.cancelled);
    // None of these rows may raise a message box, and the UI script may not have rejected any of
    // its lines.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(script_->Shown("script error").empty());
}

// Traced rows: in the first, OK is disabled, so "click cmdOK" does nothing and "click cmdCancel"
// closes with the flag set. In the third, the single character "x" after browsing is enough to
// enable OK. In the last, the second browse is cancelled and the first path stays. The final
// lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialogRules,
    ::testing::Values(
        RuleRow{"FirstShowingHasEmptyBoxesAndOkDisabled", {"click cmdOK", "click cmdCancel"}, "", "", false, true},
        RuleRow{"BrowseWithAPasswordEnablesOkAtOnce",
                {"type txtPassword pw", "click cmdBrowse", std::string("file ") + kKeyFile, "click cmdOK"}, kKeyFile,
                "pw", true, false},
        RuleRow{"TypingAfterBrowseEnablesOkAtTheFirstCharacter",
                {"click cmdBrowse", std::string("file ") + kKeyFile, "type txtPassword x", "click cmdOK"}, kKeyFile,
                "x", true, false},
        RuleRow{"BrowseWithoutAPasswordLeavesOkDisabled",
                {"click cmdBrowse", std::string("file ") + kKeyFile, "click cmdOK", "click cmdCancel"}, kKeyFile, "",
                false, true},
        RuleRow{"PasswordWithoutAFileLeavesOkDisabled", {"type txtPassword pw", "click cmdOK", "escape"}, "", "pw",
                false, true},
        RuleRow{"ACancelledBrowseKeepsThePath",
                {"click cmdBrowse", std::string("file ") + kKeyFile, "click cmdBrowse", "file-cancel",
                 "click cmdCancel"},
                kKeyFile, "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A one-element expectation shows that the Open dialog was requested exactly once, with an empty
// title and the pfx filter before the p12 filter, and that it was answered with cancel.
TEST_F(SoftwareTest, BrowseAsksForPfxThenP12FilesWithoutTheReadOnlyBox) {
    Script({"click cmdBrowse", "file-cancel", "click cmdCancel"});
    ASSERT_TRUE(signer::UnlockingDialog().Show());
    EXPECT_EQ(script_->Shown("open "),
              Lines{"open title=\"\" filter=\"(*.pfx)|*.pfx|(*.p12)|*.p12\" flags=4 answer=cancel"});
}

// Within a showing OK is only ever enabled; the next showing's paint disables it again while a
// box is empty.
TEST_F(SoftwareTest, AClearedBoxDisablesOkAtTheNextShowing) {
    dlgUnlocking& dialog = signer::UnlockingDialog();
    // First showing: browse fills /k.p12, typing pw enables OK, and the first cmdOK closes it. The
    // second cmdOK and cmdCancel wait for the second showing, where the paint finds the password
    // empty, disables OK, ignores that cmdOK and closes on Cancel.
    Script({"click cmdBrowse", "file /k.p12", "type txtPassword pw", "click cmdOK", "click cmdOK", "click cmdCancel"});
    ASSERT_TRUE(dialog.Show());
    EXPECT_FALSE(dialog.cancel());
    // The dialog is hidden, so no event runs and OK keeps the state the first showing left.
    dialog.Clear(dlgUnlocking::txtPassword);
    EXPECT_TRUE(dialog.Enabled(dlgUnlocking::cmdOK));  // clearing alone changes nothing
    ASSERT_TRUE(dialog.Show());
    EXPECT_TRUE(dialog.cancel());  // the first click met a disabled OK
    EXPECT_FALSE(dialog.Enabled(dlgUnlocking::cmdOK));
    // One line per showing with the boxes' contents; the password is masked one star per
    // character, "**" for pw and nothing once it is cleared.
    EXPECT_EQ(Showings(), (Lines{"dialog dlgUnlocking caption=\"Zorvan - Digital Signature Authentication\" fields: "
                                 "txtFilePath=\"/k.p12\" txtPassword=\"**\" answer=hidden",
                                 "dialog dlgUnlocking caption=\"Zorvan - Digital Signature Authentication\" fields: "
                                 "txtFilePath=\"/k.p12\" txtPassword=\"\" answer=hidden"}));
}

// No event sequence of the dialog reaches OK with an empty path box; the check is made anyway.
class OkWithEmptyPath : public dlgUnlocking {
    // The paint first sets the dialog up as usual; the forced OK click then meets a path box that
    // is still empty.
    void Form_Paint() override {
        signer::dlgUnlockingTestAccess::Paint(*this);
        signer::dlgUnlockingTestAccess::ClickOK(*this);
    }
};

TEST_F(SoftwareTest, OkWithAnEmptyPathAsksForTheKeyFileAndKeepsTheDialog) {
    OkWithEmptyPath dialog;
    // "answer ok" dismisses the message box raised during the paint, and "click cmdCancel" can
    // only be used because OK left the dialog open.
    Script({"answer ok", "click cmdCancel"});
    ASSERT_TRUE(dialog.Show());
    EXPECT_TRUE(dialog.cancel());  // the dialog stayed open for the Cancel line
    EXPECT_FALSE(ui::ScriptRanOut());
    EXPECT_EQ(Boxes(), Lines{"messagebox title=\"Zorvan\" text=\"Please Select the Directory of the KePair\" "
                             "buttons=ok icon=information answer=ok"});
}

// The "unavailable" line makes showing fail, and Show reports false instead of waiting for input.
TEST_F(SoftwareTest, ADialogThatCannotBeShownSaysSo) {
    Script({"unavailable"});
    EXPECT_FALSE(signer::UnlockingDialog().Show());
}

TEST(UnlockingDialogTemplate, KeepsTheDesignedLayoutFontsAndColours) {
    const ui::DialogTemplate t = signer::UnlockingDialogTemplate();
    EXPECT_EQ(t.name, "dlgUnlocking");
    EXPECT_EQ(t.caption, "Zorvan - Digital Signature Authentication");
    EXPECT_EQ(t.units, ui::Units::Twips);
    // Sizes are in twips, as the units check above requires.
    EXPECT_EQ(t.rect.width, 6210);
    EXPECT_EQ(t.rect.height, 3900);
    EXPECT_FALSE(t.Has(ui::kSysMenu));  // no close box
    EXPECT_TRUE(t.Has(ui::kFixedFrame) && t.Has(ui::kCenterScreen) && t.Has(ui::kNoTaskbar));
    EXPECT_EQ(t.fontName, "MS Sans Serif");
    EXPECT_DOUBLE_EQ(t.fontSize, 8.25);
    EXPECT_EQ(t.backColor, 0xF2F2EE);

    struct Expected {
        const char* name;
        ui::ControlClass kind;
        const char* text;
        ui::Rect rect;  // in the dialog's client area: the panel starts at 180, 1470
        bool bold;
    };
    const Expected controls[] = {
        {"Label3", ui::ControlClass::Static, "Digital Certificate", {300, 1770, 1575, 255}, false},
        {"txtFilePath", ui::ControlClass::Edit, "", {1980, 1710, 3165, 315}, false},
        {"cmdBrowse", ui::ControlClass::Button, "...", {5340, 1710, 495, 315}, true},
        {"lblLabels(0)", ui::ControlClass::Static, "PIN", {300, 2370, 1575, 255}, false},
        {"txtPassword", ui::ControlClass::Edit, "", {1980, 2310, 3165, 315}, false},
        {"cmdOK", ui::ControlClass::Button, "OK", {1980, 3120, 1335, 375}, true},
        {"cmdCancel", ui::ControlClass::Button, "Cancel", {3450, 3120, 1335, 375}, true},
    };
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.name);
        // Controls are looked up by name, so their order in the template does not matter;
        // SCOPED_TRACE names the control when a check fails.
        auto c = std::find_if(t.controls.begin(), t.controls.end(), [&](const auto& c) { return c.name == e.name; });
        ASSERT_NE(c, t.controls.end());
        EXPECT_EQ(c->kind, e.kind);
        EXPECT_EQ(c->text, e.text);
        EXPECT_EQ(Corners(c->rect), Corners(e.rect));
        EXPECT_EQ(c->Has(ui::kBold), e.bold);
    }
    auto named = [&](const char* name) {
        return *std::find_if(t.controls.begin(), t.controls.end(), [&](const auto& c) { return c.name == name; });
    };
    EXPECT_TRUE(named("txtPassword").Has(ui::kPassword));
    EXPECT_EQ(named("txtPassword").passwordChar, '*');
    // The path box is disabled, so only the browse button can fill it.
    EXPECT_TRUE(named("txtFilePath").Has(ui::kDisabled));
    EXPECT_TRUE(named("Label1").Has(ui::kBold));
    EXPECT_EQ(named("Label1").text, "Digital Signature Authentication");
    EXPECT_EQ(named("picBand").backColor, 0x86D1F2);
    EXPECT_EQ(named("picBand").borderColor, 0xBDCBE3);
    EXPECT_EQ(named("picInput").borderColor, 0xBDCBE3);
    EXPECT_EQ(Corners(named("picInput").rect)[0], 180);
    EXPECT_EQ(Corners(named("picInput").rect)[1], 1470);
    // The band spans the client area; the panel keeps its left margin to the right and bottom.
    EXPECT_EQ(Corners(named("picBand").rect), (std::array<int, 4>{0, 0, t.rect.width, 720}));
    EXPECT_EQ(Corners(named("picInput").rect)[2], t.rect.width - 2 * 180);
    EXPECT_EQ(Corners(named("picInput").rect)[3], t.rect.height - 1470 - 180);
}

}  // namespace
