#include "tests/support/pty_screen.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace testing_support {

bool ReadUntil(int master, std::string& out, const std::string& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out.find(until) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;  // the child closed the terminal
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace testing_support
