#include "tests/ui/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <X11/Xlib.h>

#include "tests/support/run_command.h"

namespace testing_support {
namespace {

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// xdotool's --sync waits for the window without end; a window that never takes the focus fails
// the test instead of holding it.
const std::string kXdotool = "timeout 20 xdotool ";

std::string ScreenshotDir() {
    const std::string dir = std::string(CS_BUILD_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    return dir;
}

// Reads a binary PPM (P6, maxval 255).
Screenshot ParsePpm(const std::string& data) {
    Screenshot shot;
    std::size_t pos = 0;
    auto token = [&]() {
        while (pos < data.size()) {
            if (data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n') ++pos;
            } else if (std::isspace(static_cast<unsigned char>(data[pos]))) {
                ++pos;
            } else {
                break;
            }
        }
        const std::size_t start = pos;
        while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
        return data.substr(start, pos - start);
    };
    if (token() != "P6") throw std::runtime_error("screenshot is not a PPM");
    shot.width = std::stoi(token());
    shot.height = std::stoi(token());
    if (std::stoi(token()) != 255) throw std::runtime_error("screenshot is not 8 bits deep");
    ++pos;
    const std::size_t count = static_cast<std::size_t>(shot.width) * shot.height;
    if (data.size() < pos + count * 3) throw std::runtime_error("screenshot is short");
    shot.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pos + i * 3);
        shot.pixels[i] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return shot;
}

// Whether the window manager on the display takes windows on: a window of our own is mapped and
// must come to carry WM_STATE, which a window manager puts on each window it manages. Openbox
// names itself on the root window before its event loop runs and may drop a map request made in
// between, so the request is made again until it is answered.
bool TakesWindowsOn() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    bool managed = false;
    for (int i = 0; i < 200 && !managed; ++i) {
        if (i % 10 == 0) {
            XMapWindow(display, probe);
            XSync(display, False);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, probe, wmState, 0, 2, False, AnyPropertyType, &type, &format, &items, &after,
                               &data) == Success)
            managed = type != None;
        if (data != nullptr) XFree(data);
    }
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return managed;
}

}  // namespace

Xvfb::Xvfb() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
        // The server goes with the test, also when a test is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        const std::string dpi = std::to_string(kDpi);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-dpi", dpi.c_str(),
                 "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (pid_ < 0 || number.empty()) {
        if (pid_ > 0) ::kill(pid_, SIGTERM), ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("Xvfb did not start (is it installed?)");
    }
    display_ = ":" + number;
    env_ = std::make_unique<ScopedEnv>("DISPLAY", display_);
    // The server names its display once it listens; a client is let in a moment later on a busy
    // machine, and the window backend tries to connect only once.
    for (int i = 0; i < 200; ++i) {
        if (Display* display = XOpenDisplay(display_.c_str())) {
            XCloseDisplay(display);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    env_.reset();
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb on " + display_ + " lets no client in");
}

Xvfb::~Xvfb() {
    env_.reset();
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

WindowManager::WindowManager() {
    const std::string home = home_.str();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = ::open("/dev/null", O_RDWR);
        const int log = ::open((home + "/openbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("cannot start openbox");
    // Ready once it names itself on the root window and takes a window on.
    for (int i = 0; i < 200; ++i) {
        if (RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").out.find("window id") != std::string::npos) {
            if (TakesWindowsOn()) return;
            break;
        }
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("openbox did not start (is it installed?): " + ReadFile(home + "/openbox.log"));
}

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string WindowProperty(const std::string& window, const std::string& property) {
    const std::string where = window == "root" ? std::string("-root") : "-id " + window;
    const std::string line = Trim(RunCommand("xprop " + where + " " + property + " 2>/dev/null").out);
    // "NAME(TYPE) = value", or "NAME(WINDOW): window id # 0x..." for a window.
    for (const char* separator : {" = ", "): "}) {
        const std::size_t at = line.find(separator);
        if (at != std::string::npos) return line.substr(at + std::string_view(separator).size());
    }
    return {};
}

std::vector<std::uint32_t> Screenshot::Region(int x, int y, int w, int h) const {
    std::vector<std::uint32_t> out;
    for (int row = y; row < y + h && row < height; ++row)
        for (int col = x; col < x + w && col < width; ++col) out.push_back(At(col, row));
    return out;
}

std::string WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    do {
        const CommandResult r = RunCommand("xdotool search --onlyvisible --name " + ShellQuote("^" + title + "$") +
                                           " 2>/dev/null | head -n 1");
        const std::string id = Trim(r.out);
        if (!id.empty()) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return {};
}

bool WaitForWindowGone(const std::string& title, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    do {
        const CommandResult r = RunCommand("xdotool search --onlyvisible --name " + ShellQuote("^" + title + "$") +
                                           " 2>/dev/null");
        if (Trim(r.out).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

void TypeInto(const std::string& window, const std::string& text) {
    RunOrThrow(kXdotool + "windowfocus --sync " + window + " type --delay 20 " + ShellQuote(text));
}

void PressKeys(const std::string& window, const std::string& keys) {
    RunOrThrow(kXdotool + "windowfocus --sync " + window + " key --delay 20 " + keys);
}

void ClickAt(const std::string& window, int x, int y, int clicks) {
    RunOrThrow(kXdotool + "mousemove --sync --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
               " click --repeat " + std::to_string(clicks) + " --delay 80 1");
}

Screenshot TakeScreenshot(const std::string& window, const std::string& name) {
    // Lets the window finish drawing what the last event changed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string png = ScreenshotDir() + "/" + name + ".png";
    TempDir dir;
    const std::string xwd = dir.str() + "/shot.xwd";
    RunOrThrow("xwd -silent " + (window == "root" ? std::string("-root") : "-id " + window) + " -out " + ShellQuote(xwd));
    RunOrThrow("convert " + ShellQuote("xwd:" + xwd) + " " + ShellQuote(png));
    const CommandResult ppm = RunCommand("convert " + ShellQuote("xwd:" + xwd) + " -depth 8 ppm:-");
    if (ppm.status != 0) throw std::runtime_error("cannot convert the screenshot");
    return ParsePpm(ppm.out);
}

struct Driver::State {
    std::thread thread;
    std::string failure;
    std::mutex mutex;
    std::condition_variable joining;
    bool joined = false;
};

// A driver that fails leaves the window it drives open, and the test's thread waits in it for
// good. The failure is told at once; if the window is still shown a while later, the test
// program stops with it rather than hang until the test runner's time-out.
constexpr std::chrono::seconds kGraceAfterFailure{30};
constexpr const char* kDriverFailed = "the window driver failed: ";

Driver::Driver(std::function<void()> action) : state_(std::make_unique<State>()) {
    State* state = state_.get();
    state->thread = std::thread([state, action = std::move(action)] {
        try {
            action();
        } catch (const std::exception& e) {
            state->failure = e.what();
            std::fprintf(stderr, "%s%s\n", kDriverFailed, e.what());
            std::unique_lock lock(state->mutex);
            if (!state->joining.wait_for(lock, kGraceAfterFailure, [state] { return state->joined; })) {
                std::fprintf(stderr, "the window stays open; stopping the test program\n");
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    });
}

Driver::~Driver() { Join(std::nothrow); }

void Driver::Join(std::nothrow_t) {
    {
        std::lock_guard lock(state_->mutex);
        state_->joined = true;
    }
    state_->joining.notify_all();
    if (state_->thread.joinable()) state_->thread.join();
}

void Driver::Join() {
    Join(std::nothrow);
    if (!state_->failure.empty()) throw std::runtime_error(kDriverFailed + state_->failure);
}

}  // namespace testing_support
