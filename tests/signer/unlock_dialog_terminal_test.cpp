// The unlock dialog on a terminal: a child process takes a pseudo-terminal as its controlling
// terminal and shows the dialog; the parent presses the browse button, types the key file's path
// and the password, and presses Enter as a user would.
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/com_services/creation.h"
#include "platform/ui/service.h"
#include "signer/dlgUnlocking.h"
#include "tests/support/com_registration.h"
#include "tests/support/pty_screen.h"
#include "tests/support/temp_dir.h"

namespace {

using signer::dlgUnlocking;
using testing_support::ReadUntil;

// Child: the exit code says whether the dialog came back as the parent filled it.
[[noreturn]] void ShowOnTerminal(int slave) {
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0 || !ui::SetBackend("terminal")) _exit(10);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) _exit(11);
    dlgUnlocking& dialog = signer::UnlockingDialog();
    if (!dialog.Show()) _exit(12);
    if (dialog.cancel()) _exit(13);
    if (dialog.Text(dlgUnlocking::txtFilePath) != u"/keys/mine.p12") _exit(14);
    if (dialog.Text(dlgUnlocking::txtPassword) != u"pw") _exit(15);
    signer::UnloadUnlockingDialog();
    _exit(0);
}

TEST(UnlockingDialogTerminal, BrowseThenPasswordThenEnterSignsOff) {
    testing_support::ScopedPrefix prefix;
    testing_support::RegisterModule(std::string(CS_BUILD_DIR) + "/lib/CommonDialog.so");
    const testing_support::PtyChild pty = testing_support::StartOnPty([](int slave) { ShowOnTerminal(slave); });
    const pid_t child = pty.pid;
    const int master = pty.master;
    std::string screen;
    // Reads the next part of the screen, up to the text, and types the keys once it is there.
    auto answer = [&](const std::string& until, const std::string& keys) {
        std::string part;
        const bool shown = ReadUntil(master, part, until);
        screen += part;
        if (shown) {
            EXPECT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        }
        return shown;
    };
    // The focus starts on the browse button (the path box takes no typing); after the Open dialog
    // it is on the password box, and Enter presses OK.
    const bool browse = answer("> [...] ", "\r");
    const bool open = browse && answer("cancels): ", "/keys/mine.p12\r");
    const bool pin = open && answer("\nPIN: ", "pw\r");
    std::string rest;
    ReadUntil(master, rest, "\x04");  // everything up to the child's end
    screen += rest;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) != child) {  // still waiting for input: a failure
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(master);
    EXPECT_TRUE(browse && open && pin) << screen;
    EXPECT_NE(screen.find("Zorvan - Digital Signature Authentication"), std::string::npos) << screen;
    EXPECT_NE(screen.find("PIN: **"), std::string::npos) << screen;  // masked as typed
    // OK is drawn disabled until the first character of the password enables it; the buttons are
    // then drawn again, and the prompt goes on under them.
    EXPECT_NE(screen.find("[...] [OK](disabled) [Cancel] "), std::string::npos) << screen;
    EXPECT_NE(screen.find("PIN: *\r\n[...] [OK] [Cancel] \r\nPIN: **"), std::string::npos) << screen;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
}

}  // namespace
