// The windows under a window manager (openbox on Xvfb), as a person meets them: each is a dialog
// of a fixed size that asks for neither minimize nor maximize, for a close box only where the
// dialog has one, and for no taskbar button where the template says so, all before it is mapped;
// and the window manager's close (Alt+F4) answers Cancel. Screenshots of the whole screen, frames
// included, are kept under build/screenshots/wm_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/framework/module_resources.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/open_file.h"
#include "platform/ui/service.h"
#include "signer/dlgUnlocking.h"
#include "tests/signing/shell_fixture.h"
#include "tests/support/run_command.h"
#include "tests/ui/xvfb.h"

namespace ts = testing_support;

namespace {

bool Lists(const std::string& value, const std::string& atom) {
    // xprop separates the atoms of a list with ", ".
    return (", " + value + ",").find(" " + atom + ",") != std::string::npos;
}

// The number of a window as xprop prints it ("window id # 0x400005"); 0 when there is none.
unsigned long WindowNumber(const std::string& xpropValue) {
    const std::size_t hash = xpropValue.find("# ");
    return hash == std::string::npos ? 0 : std::stoul(xpropValue.substr(hash + 2), nullptr, 16);
}

// Asks the window manager to make the window the active one, as a taskbar does, and waits until it
// is, so that keys reach it: a window manager may keep the focus where the last key went when a
// window appears unasked.
void WaitUntilActive(const std::string& window) {
    ts::RunCommand("timeout 20 xdotool windowactivate " + window + " 2>/dev/null");
    for (int i = 0; i < 200; ++i) {
        if (WindowNumber(ts::WindowProperty("root", "_NET_ACTIVE_WINDOW")) == std::stoul(window)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the window manager does not make window " + window + " active");
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetFromEnvironment();
        ASSERT_TRUE(ui::SetBackend("gui"));
    }
    void TearDown() override { ui::ResetFromEnvironment(); }

    ts::Xvfb x_;
    ts::WindowManager openbox_;
    ts::ScopedEnv noLog_{"CHEQUESIGN_UI_LOG", std::nullopt};
};

// What a window tells the window manager, and what the window manager made of it.
struct Seen {
    unsigned long functions = 0, decorations = 0;  // of the Motif hints
    std::string obType, actions, state;
};

Seen Read(const std::string& window) {
    Seen seen;
    // "0x3, 0x24, 0x1a, 0x0, 0x0": flags, functions, decorations, ...
    const std::string motif = ts::WindowProperty(window, "_MOTIF_WM_HINTS");
    if (!motif.empty()) {
        std::size_t next = 0;
        std::stoul(motif, &next, 16);
        const std::string rest = motif.substr(next + 2);
        seen.functions = std::stoul(rest, &next, 16);
        seen.decorations = std::stoul(rest.substr(next + 2), nullptr, 16);
    }
    // Openbox reads the window type once, when it takes the window on, and keeps what it made of
    // it here: "dialog" shows that the hints were there before the window was mapped.
    seen.obType = ts::WindowProperty(window, "_OB_APP_TYPE");
    seen.actions = ts::WindowProperty(window, "_NET_WM_ALLOWED_ACTIONS");
    seen.state = ts::WindowProperty(window, "_NET_WM_STATE");
    return seen;
}

// Waits for the window, reads its hints, takes a screenshot of the screen and closes the window
// with the window manager's close (Alt+F4).
Seen InspectAndClose(const std::string& title, const std::string& shot) {
    const std::string window = ts::WaitForWindow(title);
    if (window.empty()) throw std::runtime_error("no window \"" + title + "\"");
    const Seen seen = Read(window);
    ts::TakeScreenshot("root", shot);
    // A window manager as busy as a loaded test machine makes it may let a key go by, as a person
    // sees now and then: the close is pressed once more before the window counts as staying.
    for (int press = 0; press < 2; ++press) {
        WaitUntilActive(window);
        ts::PressKeys(window, "alt+F4");
        if (ts::WaitForWindowGone(title, std::chrono::seconds(5))) return seen;
        std::fprintf(stderr, "\"%s\" stays after Alt+F4; active window %s, focus %s\n", title.c_str(),
                     ts::WindowProperty("root", "_NET_ACTIVE_WINDOW").c_str(),
                     ts::RunCommand("xdotool getwindowfocus 2>&1").out.c_str());
    }
    throw std::runtime_error("\"" + title + "\" stays after Alt+F4");
}

// The Motif functions and decorations.
constexpr unsigned long kResize = 2, kMove = 4, kMinimize = 8, kMaximize = 16, kClose = 32;
constexpr unsigned long kDecorMinimize = 32, kDecorMaximize = 64;

TEST_F(WindowManagerTest, EachWindowIsAFixedDialogAndItsCloseBoxCancels) {
    ts::SigningModule signing;
    const ui::DialogTemplate& pinTemplate = *framework::FindDialog(signing.Resources(), 201);
    const struct {
        const char* what;
        const char* title;
        bool closeBox;
        bool inTaskbar;
        std::function<std::string()> show;  // shows the window; what it answered
        const char* closed;                 // the answer when closed by the window manager
    } cases[] = {
        {"PIN dialog", "PIN", true, true,
         [&] {
             ui::DialogHandler handler;
             return std::to_string(ui::RunModal(pinTemplate, handler));
         },
         "2"},
        {"message box with Cancel", "Zorvan", true, true,
         [] { return std::to_string(MessageBoxA(nullptr, "Insert the card", "Zorvan", MB_RETRYCANCEL)); }, "2"},
        {"message box with OK alone", "Zorvan", true, true,
         [] { return std::to_string(MessageBoxA(nullptr, "Invalid Pin", "Zorvan", MB_OK | MB_ICONERROR)); }, "1"},
        {"Open dialog", "Open", true, true,
         [] {
             const ui::OpenFileResult r = ui::ShowOpenFileDialog({});
             return std::string(r.outcome == ui::OpenFileOutcome::Cancelled ? "cancelled" : "other");
         },
         "cancelled"},
        // No close box and no taskbar button; a window manager that closes it all the same
        // (openbox offers every window a close) gets Cancel.
        {"unlock dialog", "Zorvan - Digital Signature Authentication", false, false,
         [] {
             signer::dlgUnlocking& dialog = signer::UnlockingDialog();
             const bool shown = dialog.Show();
             const bool cancelled = dialog.cancel();
             signer::UnloadUnlockingDialog();
             return std::string(shown && cancelled ? "cancelled" : "other");
         },
         "cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seen seen;
        ts::Driver driver([&] { seen = InspectAndClose(c.title, "wm_" + std::string(c.what)); });
        const std::string answer = c.show();
        driver.Join();
        EXPECT_EQ(answer, c.closed);
        EXPECT_EQ(seen.obType, "\"dialog\"");
        EXPECT_EQ(seen.functions & (kMinimize | kMaximize | kResize), 0u) << std::hex << seen.functions;
        EXPECT_EQ(seen.decorations & (kDecorMinimize | kDecorMaximize), 0u) << std::hex << seen.decorations;
        EXPECT_NE(seen.functions & kMove, 0u);
        EXPECT_EQ((seen.functions & kClose) != 0, c.closeBox);
        // Openbox draws its buttons whatever the Motif hints say, but takes away what a fixed
        // dialog cannot do.
        EXPECT_TRUE(Lists(seen.actions, "_NET_WM_ACTION_MOVE")) << seen.actions;
        for (const char* absent : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
            EXPECT_FALSE(Lists(seen.actions, absent)) << absent << " in " << seen.actions;
        EXPECT_EQ(Lists(seen.state, "_NET_WM_STATE_SKIP_TASKBAR"), !c.inTaskbar) << seen.state;
    }
}

// A box opened from a dialog belongs to it: the window manager keeps it over the dialog.
class BoxFromOk : public ui::DialogHandler {
public:
    void OnCommand(ui::Dialog& d, int id) override {
        if (id == IDOK) boxAnswer = MessageBoxA(nullptr, "Please Select the Directory of the KePair", "Zorvan", MB_OK);
        ui::DialogHandler::OnCommand(d, id);
    }
    int boxAnswer = 0;
};

TEST_F(WindowManagerTest, ABoxOpenedFromADialogIsTransientForIt) {
    ts::SigningModule signing;
    const ui::DialogTemplate& pinTemplate = *framework::FindDialog(signing.Resources(), 201);
    std::string dialogId, owner;
    ts::Driver driver([&] {
        dialogId = ts::WaitForWindow("PIN");
        if (dialogId.empty()) throw std::runtime_error("no PIN window");
        WaitUntilActive(dialogId);
        ts::PressKeys(dialogId, "Return");
        const std::string box = ts::WaitForWindow("Zorvan");
        if (box.empty()) throw std::runtime_error("no box");
        owner = ts::WindowProperty(box, "WM_TRANSIENT_FOR");
        ts::TakeScreenshot("root", "wm_box_over_dialog");
        WaitUntilActive(box);
        ts::PressKeys(box, "Return");
    });
    BoxFromOk handler;
    EXPECT_EQ(ui::RunModal(pinTemplate, handler), IDOK);
    driver.Join();
    EXPECT_EQ(handler.boxAnswer, IDOK);
    // xprop prints the owner in hex, xdotool the dialog in decimal.
    EXPECT_EQ(WindowNumber(owner), std::stoul(dialogId)) << owner;
}

}  // namespace
