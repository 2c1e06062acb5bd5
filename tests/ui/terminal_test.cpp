// The terminal backend on a pseudo-terminal: a child process takes it as its controlling terminal
// and shows the test dialog; the parent types a PIN as a user would.
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "platform/ui/messagebox.h"
#include "platform/ui/service.h"
#include "tests/secret/freed_memory_watch.h"
#include "tests/support/pty_screen.h"
#include "tests/support/run_command.h"
#include "tests/ui/test_dialogs.h"

namespace {

// Child: runs the dialog on its new controlling terminal; the exit code tells how it went.
// prepare, when given, runs first (to set up signal dispositions); expected is the text the
// dialog must end with, in the ANSI code page.
[[noreturn]] void RunChild(int slave, void (*prepare)() = nullptr, const char* expected = "1234") {
    if (prepare) prepare();
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(10);
    if (!ui::SetBackend("terminal")) _exit(11);
    ui_test::TestDialog dlg;
    secret_test::FreedMemoryWatch watch("1234");
    const INT_PTR result = dlg.DoModal();
    termios mode{};
    tcgetattr(slave, &mode);
    if (result != IDOK) _exit(12);
    if (dlg.m_text != expected) _exit(13);
    if (!(mode.c_lflag & ECHO) || !(mode.c_lflag & ICANON)) _exit(14);  // the mode came back
    if (watch.Hits() != 0) _exit(15);  // a copy of the typed PIN was freed unwiped
    _exit(0);
}

using testing_support::ReadUntil;

TEST(TerminalBackend, PasswordIsTypedWithoutEchoAndOkReturnsIt) {
    const struct {
        const char* name;
        const char* typed;
        const char* expected;  // the exchanged text, code page 1252
        const char* masked;
    } cases[] = {
        {"ascii", "1234\r", "1234", "PIN: ****\r"},
        // Eight characters of twelve bytes fill the field; the ninth is refused.
        {"characters, not bytes", "\xC3\xA9\xE2\x82\xAC" "1234569\r", "\xE9\x80" "123456", "PIN: ********\a"},
    };
    for (const auto& c : cases) {
        const testing_support::PtyChild pty = testing_support::StartOnPty([&](int slave) { RunChild(slave, nullptr, c.expected); });
        const pid_t child = pty.pid;
        const int master = pty.master;

        std::string screen;
        ASSERT_TRUE(ReadUntil(master, screen, "PIN: ")) << screen;  // raw mode is on by now
        EXPECT_NE(screen.find("== PIN =="), std::string::npos) << screen;
        const ssize_t length = static_cast<ssize_t>(std::strlen(c.typed));
        ASSERT_EQ(write(master, c.typed, length), length);
        ReadUntil(master, screen, "\x04");  // everything up to the child's end
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(master);

        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << "\n" << screen;
        EXPECT_NE(screen.find(c.masked), std::string::npos) << c.name << "\n" << screen;
        EXPECT_EQ(screen.find("1234"), std::string::npos) << c.name << "\n" << screen;
        // The label is drawn once, with the field, not again as a line of its own.
        EXPECT_EQ(screen.find("\nPIN\r"), std::string::npos) << c.name << "\n" << screen;
        EXPECT_EQ(screen.find("PIN: ["), std::string::npos) << c.name << "\n" << screen;
    }
}

TEST(TerminalBackend, AMessageBoxShowsItsIconAsASymbol) {
    const struct {
        UINT icon;
        const char* shown;
    } cases[] = {
        {MB_ICONINFORMATION, "(i) Plese Enter PIN"},
        {MB_ICONEXCLAMATION, "(!) Plese Enter PIN"},
        {MB_ICONERROR, "(x) Plese Enter PIN"},
        {MB_ICONQUESTION, "(?) Plese Enter PIN"},
        {0, "==\r\nPlese Enter PIN"},
    };
    for (const auto& c : cases) {
        const testing_support::PtyChild pty = testing_support::StartOnPty([&](int slave) {
            setsid();
            if (ioctl(slave, TIOCSCTTY, 0) != 0 || !ui::SetBackend("terminal")) _exit(10);
            _exit(MessageBoxA(nullptr, "Plese Enter PIN", "Signing", MB_RETRYCANCEL | c.icon) == IDCANCEL ? 0 : 1);
        });
        const pid_t child = pty.pid;
        const int master = pty.master;
        std::string screen;
        const bool asked = ReadUntil(master, screen, "> ");
        if (asked) {
            EXPECT_EQ(write(master, "2", 1), 1);
        }
        ReadUntil(master, screen, "\x04");  // everything up to the child's end
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(master);
        EXPECT_TRUE(asked) << screen;
        EXPECT_EQ(testing_support::ExitCode(status), 0) << screen;
        EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    }
}

TEST(TerminalBackend, ASignalThatEndsTheProcessRestoresTheTerminal) {
    const testing_support::PtyChild pty = testing_support::StartOnPty([](int slave) { RunChild(slave); });
    const pid_t child = pty.pid;
    const int master = pty.master;
    std::string screen;
    const bool shown = ReadUntil(master, screen, "PIN: ");
    kill(child, shown ? SIGTERM : SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    termios mode{};
    ASSERT_EQ(tcgetattr(master, &mode), 0);
    close(master);

    ASSERT_TRUE(shown) << screen;
    EXPECT_EQ(testing_support::ExitCode(status), 128 + SIGTERM);
    EXPECT_TRUE((mode.c_lflag & ECHO) && (mode.c_lflag & ICANON)) << "the terminal was left raw";
}

// A host's handler that returns: it says so on the terminal, and the process goes on.
void NoteSignal(int) {
    const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, "[host handler]", 14);
        ::close(fd);
    }
}

TEST(TerminalBackend, ASignalThatTheProcessSurvivesLeavesThePinUnechoed) {
    const struct {
        const char* name;
        int signal;
        void (*prepare)();
        const char* handled;  // what the terminal shows once the signal was handled
    } cases[] = {
        {"ignored by the process", SIGTERM, [] { signal(SIGTERM, SIG_IGN); }, nullptr},
        {"caught by a handler that returns", SIGINT, [] { signal(SIGINT, NoteSignal); }, "[host handler]"},
    };
    for (const auto& c : cases) {
        const testing_support::PtyChild pty = testing_support::StartOnPty([&](int slave) { RunChild(slave, c.prepare); });
        const pid_t child = pty.pid;
        const int master = pty.master;

        std::string screen;
        bool typed = ReadUntil(master, screen, "PIN: ");
        if (typed) {
            kill(child, c.signal);
            if (c.handled) {
                typed = ReadUntil(master, screen, c.handled);
                usleep(100 * 1000);  // the handler has returned and the raw mode is back
            }
        }
        if (typed) typed = write(master, "1234\r", 5) == 5;
        if (!ReadUntil(master, screen, "\x04")) kill(child, SIGKILL);  // gone, or stuck
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(master);

        EXPECT_TRUE(typed) << c.name << "\n" << screen;
        EXPECT_EQ(testing_support::ExitCode(status), 0) << c.name << "\n" << screen;
        EXPECT_EQ(screen.find("1234"), std::string::npos) << c.name << ": the PIN was echoed\n" << screen;
    }
}

}  // namespace
