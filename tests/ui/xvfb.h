// A virtual X server for window tests: started on a free display number, DISPLAY pointing at it
// for the life of the object, stopped afterwards. With helpers that act on its windows the way a
// person would (xdotool) and take screenshots of them (xwd, ImageMagick).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

class Xvfb {
public:
    static constexpr int kDpi = 96;
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::unique_ptr<ScopedEnv> env_;
};

// A window manager (openbox) on the display that DISPLAY names, with its default configuration,
// for the life of the object; ready (it has taken the screen) once constructed.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    pid_t pid_ = -1;
    TempDir home_;  // its configuration and cache folders, so that the user's own are not read
};

// A window's property as xprop prints its value ("_NET_WM_STATE_MODAL, _NET_WM_STATE_ABOVE",
// "window id # 0x400005"); empty when the window does not have it. The window "root" is the
// screen's root window.
std::string WindowProperty(const std::string& window, const std::string& property);

// A screenshot's pixels, 0xRRGGBB, row by row.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The pixels of a rectangle, for comparing two regions.
    std::vector<std::uint32_t> Region(int x, int y, int w, int h) const;
};

// The id of the visible window with exactly that title; empty when none appears in time.
std::string WaitForWindow(const std::string& title, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Waits until no visible window has that title any more.
bool WaitForWindowGone(const std::string& title, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Gives the window the keyboard, then types the text / presses the keys (xdotool key names).
void TypeInto(const std::string& window, const std::string& text);
void PressKeys(const std::string& window, const std::string& keys);
void ClickAt(const std::string& window, int x, int y, int clicks = 1);
// Takes a screenshot of the window, keeps it as build/screenshots/<name>.png and returns it.
// The window "root" is the whole screen, with the window manager's frames.
Screenshot TakeScreenshot(const std::string& window, const std::string& name);

// Runs the action on a thread of its own while the test's thread shows a window; Join() waits
// for it and fails the test with what it reported. A driver that fails says so at once, and ends
// the test program if the window it leaves open is still keeping the test's thread 30 s later.
class Driver {
public:
    explicit Driver(std::function<void()> action);
    ~Driver();
    void Join();

private:
    void Join(std::nothrow_t);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testing_support
