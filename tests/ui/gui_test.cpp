// The window backend under a virtual X server: windows drawn from the templates (size, colours,
// the masked field), driven with xdotool as a person would, and kept as screenshots under
// build/screenshots/ for a person to look at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/framework/module_resources.h"
#include "platform/framework/ole_interfaces.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/open_file.h"
#include "platform/ui/service.h"
#include "signer/dlgUnlocking.h"
#include "tests/signing/mock_token.h"
#include "tests/signing/shell_fixture.h"
#include "tests/signing/signing_client.h"
#include "tests/support/com_registration.h"
#include "tests/support/softhsm_token.h"
#include "tests/ui/xvfb.h"

namespace ts = testing_support;

namespace {

constexpr int kPinEdit = 201;

int MulDiv(int a, int b, int c) { return static_cast<int>(std::lround(static_cast<double>(a) * b / c)); }

struct BaseUnits {
    int x = 0, y = 0, dpi = 0;
};

// Shows an empty dialog of that size and returns the window the backend drew for it.
ts::Screenshot ShownEmptyDialog(ui::Units units, int width, int height, const std::string& caption) {
    ui::DialogTemplate t;
    t.caption = caption;
    t.units = units;
    t.rect = {0, 0, width, height};
    ts::Screenshot shown;
    ts::Driver driver([&] {
        const std::string window = ts::WaitForWindow(caption);
        if (window.empty()) throw std::runtime_error("no window " + caption);
        shown = ts::TakeScreenshot(window, caption);
        ts::PressKeys(window, "Escape");
    });
    ui::DialogHandler handler;
    ui::RunModal(t, handler);
    driver.Join();
    return shown;
}

// The dialog font's base units and the screen's resolution on the test display, measured from
// windows the backend drew: 200 by 200 dialog units are 50 average characters wide and 25 lines
// high, 2880 twips are two inches.
BaseUnits MeasuredBaseUnits() {
    const ts::Screenshot dialogUnits = ShownEmptyDialog(ui::Units::DialogUnits, 200, 200, "base_units");
    const ts::Screenshot twips = ShownEmptyDialog(ui::Units::Twips, 2880, 2880, "twips");
    EXPECT_EQ(dialogUnits.width % 50, 0) << dialogUnits.width;
    EXPECT_EQ(dialogUnits.height % 25, 0) << dialogUnits.height;
    EXPECT_EQ(twips.width, twips.height);
    return {dialogUnits.width / 50, dialogUnits.height / 25, twips.width / 2};
}

bool MapsContain(const std::string& word) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(word) != std::string::npos) return true;
    return false;
}

std::string Hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

// Each test gets its own X server and the window backend on it, with a transcript.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetFromEnvironment();
        ASSERT_TRUE(ui::SetBackend("gui"));
    }
    void TearDown() override { ui::ResetFromEnvironment(); }
    std::string Transcript() const { return ts::ReadFile(log_path_); }

    ts::Xvfb x_;
    ts::TempDir dir_;
    std::string log_path_ = dir_.str() + "/transcript";
    ts::ScopedEnv log_{"CHEQUESIGN_UI_LOG", log_path_};
};

// Ends with OK or Cancel and keeps what the PIN field held at OK.
class PinHandler : public ui::DialogHandler {
public:
    explicit PinHandler(std::string preset = "") : preset_(std::move(preset)) {}
    bool OnInit(ui::Dialog& d) override {
        d.SetLimit(kPinEdit, 8);
        if (!preset_.empty()) d.SetText(kPinEdit, preset_);
        return true;
    }
    void OnCommand(ui::Dialog& d, int id) override {
        if (id == IDOK) pin = d.GetText(kPinEdit);
        ui::DialogHandler::OnCommand(d, id);
    }
    std::string pin;

private:
    std::string preset_;
};

TEST_F(GuiTest, PinDialogHasItsTemplateSizeAndShowsOnlyTheMaskOfTheTypedPin) {
    ts::SigningModule signing;
    const ui::DialogTemplate& pinTemplate = *framework::FindDialog(signing.Resources(), 201);

    // The PIN typed into the real window, nine characters against a limit of eight.
    ts::Screenshot typed;
    ts::Driver driver([&] {
        const std::string window = ts::WaitForWindow("PIN");
        if (window.empty()) throw std::runtime_error("no PIN window");
        ts::TypeInto(window, "123456789");
        typed = ts::TakeScreenshot(window, "pin_dialog");
        ts::PressKeys(window, "Return");
    });
    PinHandler handler;
    EXPECT_EQ(ui::RunModal(pinTemplate, handler), IDOK);
    driver.Join();
    EXPECT_EQ(handler.pin, "12345678");
    const std::string log = Transcript();
    EXPECT_NE(log.find("dialog 201 caption=\"PIN\" fields: 201=\"********\" answer=ok"), std::string::npos) << log;
    EXPECT_EQ(log.find("1234"), std::string::npos) << log;

    const BaseUnits units = MeasuredBaseUnits();
    EXPECT_EQ(units.dpi, ts::Xvfb::kDpi);
    EXPECT_GE(units.x, 5);
    EXPECT_LE(units.x, 8);
    EXPECT_GE(units.y, 11);
    EXPECT_LE(units.y, 16);
    EXPECT_EQ(typed.width, MulDiv(167, units.x, 4));
    EXPECT_EQ(typed.height, MulDiv(82, units.y, 8));

    // The same field drawn unmasked holding "********", and holding the digits: the window must
    // look like the first, never like the second.
    ui::DialogTemplate plain = pinTemplate;
    plain.caption = "PIN plain";
    for (ui::ControlTemplate& c : plain.controls)
        if (c.id == kPinEdit) c.style &= ~ui::kPassword;
    std::vector<ts::Screenshot> references;
    for (const std::string text : {"********", "12345678"}) {
        ts::Driver reference([&] {
            const std::string window = ts::WaitForWindow("PIN plain");
            if (window.empty()) throw std::runtime_error("no reference window");
            references.push_back(ts::TakeScreenshot(window, "pin_reference_" + std::string(text == "********" ? "mask" : "digits")));
            ts::PressKeys(window, "Escape");
        });
        PinHandler preset(text);
        EXPECT_EQ(ui::RunModal(plain, preset), IDCANCEL);
        reference.Join();
    }
    const int fx = MulDiv(59, units.x, 4), fy = MulDiv(22, units.y, 8);
    const int fw = MulDiv(55, units.x, 4), fh = MulDiv(14, units.y, 8);
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(typed.Region(fx, fy, fw, fh), references[0].Region(fx, fy, fw, fh)) << "the field shows the mask";
    EXPECT_NE(typed.Region(fx, fy, fw, fh), references[1].Region(fx, fy, fw, fh)) << "the digits are drawn";

}

TEST_F(GuiTest, UnlockDialogHasItsTwipSizeColoursAndMaskedPassword) {
    signer::dlgUnlocking& dialog = signer::UnlockingDialog();
    ts::Screenshot shot;
    ts::Driver driver([&] {
        const std::string window = ts::WaitForWindow("Zorvan - Digital Signature Authentication");
        if (window.empty()) throw std::runtime_error("no unlock window");
        // Into the password box (its middle, in pixels at 96 dpi), then type.
        ts::ClickAt(window, (180 + 1800 + 3165 / 2) * 96 / 1440, (1470 + 840 + 315 / 2) * 96 / 1440);
        ts::TypeInto(window, "s3cret");
        shot = ts::TakeScreenshot(window, "unlock_dialog");
        ts::PressKeys(window, "Escape");
    });
    ASSERT_TRUE(dialog.Show());
    driver.Join();
    EXPECT_TRUE(dialog.cancel()) << "Escape presses Cancel";

    // 6210 x 3900 twips at 96 dots per inch. The band spans the whole width; the input area
    // keeps a margin of 12 pixels (180 twips) to the left, right and bottom edges.
    EXPECT_EQ(shot.width, 414);
    EXPECT_EQ(shot.height, 260);
    const struct {
        const char* what;
        int x, y;
        std::uint32_t rgb;
    } pixels[] = {
        {"band", 20, 20, 0x86D1F2},
        {"band's outline", 200, 47, 0xBDCBE3},
        {"background", 200, 70, 0xF2F2EE},
        {"band near the right edge", 411, 20, 0x86D1F2},
        {"band's outline at the right edge", 413, 20, 0xBDCBE3},
        {"input area's outline", 200, 98, 0xBDCBE3},
        {"input area's left outline", 12, 150, 0xBDCBE3},
        {"input area's right outline", 401, 150, 0xBDCBE3},
        {"background right of the input area", 407, 150, 0xF2F2EE},
        {"input area's bottom outline", 200, 247, 0xBDCBE3},
        {"background below the input area", 200, 253, 0xF2F2EE},
    };
    for (const auto& p : pixels) EXPECT_EQ(Hex(shot.At(p.x, p.y)), Hex(p.rgb)) << p.what;

    const std::string log = Transcript();
    EXPECT_NE(log.find("txtPassword=\"******\""), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    signer::UnloadUnlockingDialog();
}

TEST_F(GuiTest, MessageBoxesShowTheirButtonsAndAnswerByKey) {
    const struct {
        UINT type;
        const char* keys;
        int answer;
        std::uint32_t iconColor;  // a pixel of the icon's left edge
        const char* shot;
    } rows[] = {
        {MB_RETRYCANCEL | MB_ICONINFORMATION, "Escape", IDCANCEL, 0x1C5FC8, "messagebox_retrycancel_information"},
        {MB_RETRYCANCEL | MB_ICONINFORMATION, "Return", IDRETRY, 0x1C5FC8, "messagebox_retrycancel_information"},
        {MB_YESNO | MB_ICONQUESTION, "Tab Return", IDNO, 0x1C5FC8, "messagebox_yesno_question"},
        {MB_OK | MB_ICONERROR, "Escape", IDOK, 0xD42020, "messagebox_ok_error"},
    };
    for (const auto& row : rows) {
        ts::Screenshot shot;
        ts::Driver driver([&] {
            const std::string window = ts::WaitForWindow("Signing");
            if (window.empty()) throw std::runtime_error("no message box");
            shot = ts::TakeScreenshot(window, row.shot);
            ts::PressKeys(window, row.keys);
        });
        EXPECT_EQ(MessageBoxA(nullptr,
                              "User PIN verification failed.\nNumber of incorrect presentations after which PIN "
                              "will be blocked:2",
                              "Signing", row.type),
                  row.answer)
            << row.shot << " " << row.keys;
        driver.Join();
        EXPECT_EQ(Hex(shot.At(12 + 3, 12 + 16)), Hex(row.iconColor)) << row.shot;
        ASSERT_TRUE(ts::WaitForWindowGone("Signing"));
    }
    EXPECT_NE(Transcript().find("buttons=yesno icon=question answer=no"), std::string::npos) << Transcript();
}

TEST_F(GuiTest, OpenDialogReturnsTheTypedPathAndNothingWhenCancelled) {
    for (const char* name : {"key.pfx", "other.p12", "notes.txt"}) ts::WriteFile(dir_.path() / name, "x");
    ui::OpenFileRequest request;
    request.filter = "(*.pfx)|*.pfx|(*.p12)|*.p12";
    request.flags = ui::OFN_HIDEREADONLY;
    request.fileName = dir_.str() + "/";  // the folder to start in
    const std::string chosen = dir_.str() + "/key.pfx";

    ts::Driver choose([&] {
        const std::string window = ts::WaitForWindow("Open");
        if (window.empty()) throw std::runtime_error("no Open window");
        ts::TakeScreenshot(window, "open_dialog");
        ts::TypeInto(window, chosen);
        ts::PressKeys(window, "Return");
    });
    const ui::OpenFileResult result = ui::ShowOpenFileDialog(request);
    choose.Join();
    EXPECT_EQ(result.outcome, ui::OpenFileOutcome::Chosen);
    EXPECT_EQ(result.path, chosen);

    ts::Driver cancel([&] {
        const std::string window = ts::WaitForWindow("Open");
        if (window.empty()) throw std::runtime_error("no Open window");
        ts::PressKeys(window, "Escape");
    });
    EXPECT_EQ(ui::ShowOpenFileDialog(request).outcome, ui::OpenFileOutcome::Cancelled);
    cancel.Join();
}

// The control's own windows: the About box with the control's icon, and the property frame with
// the "General" tab and page 200.
TEST_F(GuiTest, AboutBoxAndPropertyFrame) {
    ts::ScopedPrefix prefix;
    ts::SigningModule signing;
    ts::Screenshot about;
    ts::Driver driver([&] {
        const std::string window = ts::WaitForWindow("About Signing Control");
        if (window.empty()) throw std::runtime_error("no About box");
        about = ts::TakeScreenshot(window, "about_box");
        ts::PressKeys(window, "Return");
        const std::string frame = ts::WaitForWindow("Signing Control Properties");
        if (frame.empty()) throw std::runtime_error("no property frame");
        ts::TakeScreenshot(frame, "property_frame");
        ts::PressKeys(frame, "Escape");
    });
    com::ComPtr<IDispatch> control = signing.Create<IDispatch>(signing_ids::kControlClsid, IID_IDispatch);
    ASSERT_TRUE(control);
    DISPPARAMS none{};
    EXPECT_EQ(control->Invoke(-552, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    com::ComPtr<IOleObject> object;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, object.put_void()), S_OK);
    EXPECT_EQ(object->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    driver.Join();

    // The icon's black outline at its place (10, 10 in dialog units), on the dialog's face.
    const BaseUnits units = MeasuredBaseUnits();
    const int ix = MulDiv(10, units.x, 4), iy = MulDiv(10, units.y, 8);
    std::set<std::uint32_t> colours;
    for (std::uint32_t p : about.Region(ix, iy, 32, 32)) colours.insert(p);
    EXPECT_GE(colours.size(), 3u) << "the icon is drawn";
    const std::string log = Transcript();
    EXPECT_NE(log.find("dialog 1 caption=\"About Signing Control\""), std::string::npos) << log;
    EXPECT_NE(log.find("dialog PropertyFrame caption=\"Signing Control Properties\""), std::string::npos) << log;
}

// The control against SoftHSM2, the PIN typed into the real window.
TEST_F(GuiTest, OpenSessionWithThePinTypedIntoTheWindowAndCancelledWithEscape) {
    ts::SoftHsmToken token(false);
    ts::ScopedPrefix prefix;
    ts::SetSigningComponent(ts::kSoftHsmModule);
    ts::SigningClient control;

    ts::Driver login([&] {
        const std::string window = ts::WaitForWindow("PIN");
        if (window.empty()) throw std::runtime_error("no PIN window");
        ts::TypeInto(window, ts::SoftHsmToken::kUserPin);
        ts::PressKeys(window, "Return");
    });
    EXPECT_TRUE(control.openSession());
    login.Join();
    EXPECT_EQ(control.getErrorCode(), "0");
    EXPECT_TRUE(control.closeSession());

    ts::Driver cancel([&] {
        const std::string window = ts::WaitForWindow("PIN");
        if (window.empty()) throw std::runtime_error("no PIN window");
        ts::PressKeys(window, "Escape");
    });
    EXPECT_FALSE(control.openSession());
    cancel.Join();
    EXPECT_EQ(control.getErrorCode(), "444");
    EXPECT_EQ(Transcript().find(ts::SoftHsmToken::kUserPin), std::string::npos);
}

// Without CHEQUESIGN_UI the backend follows the display: windows when one can be opened, else the
// terminal or nothing, and without a display the window toolkit is never loaded.
TEST(GuiDefault, WindowsOnlyWhereThereIsADisplay) {
    ts::ScopedEnv unset("CHEQUESIGN_UI", std::nullopt);
    {
        ts::ScopedEnv noDisplay("DISPLAY", std::nullopt);
        ui::ResetFromEnvironment();
        EXPECT_THAT(ui::CurrentBackendName(), testing::AnyOf("terminal", "none"));
        // Asked for by name, windows cannot be had either: nothing is shown.
        EXPECT_FALSE(ui::SetBackend("gui"));
        // In a fresh process of its own, so that no earlier test of this program has loaded the
        // toolkit already.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                ts::ScopedEnv gui("CHEQUESIGN_UI", "gui");
                ui::ResetFromEnvironment();
                const int answer = MessageBoxA(nullptr, "text", "title", MB_OK);
                const bool loaded = MapsContain("fltk") || MapsContain("chequesign_ui_gui");
                std::fprintf(stderr, "answer=%d toolkit loaded=%d\n", answer, loaded ? 1 : 0);
                std::_Exit(answer == 0 && !loaded ? 0 : 1);
            },
            testing::ExitedWithCode(0), "answer=0 toolkit loaded=0");
    }
    {
        ts::ScopedEnv unreachable("DISPLAY", ":bogus");
        ui::ResetFromEnvironment();
        EXPECT_THAT(ui::CurrentBackendName(), testing::AnyOf("terminal", "none"));
        // A display that cannot be opened is found out without the toolkit, in a fresh process.
        EXPECT_EXIT(
            {
                ui::ResetFromEnvironment();
                const std::string name = ui::CurrentBackendName();
                const bool loaded = MapsContain("fltk") || MapsContain("chequesign_ui_gui");
                std::fprintf(stderr, "backend=%s toolkit loaded=%d\n", name.c_str(), loaded ? 1 : 0);
                std::_Exit(name != "gui" && !loaded ? 0 : 1);
            },
            testing::ExitedWithCode(0), "toolkit loaded=0");
    }
    {
        ts::Xvfb x;
        ui::ResetFromEnvironment();
        EXPECT_EQ(ui::CurrentBackendName(), "gui");
        EXPECT_TRUE(MapsContain("fltk"));
    }
    ui::ResetFromEnvironment();
}

}  // namespace
