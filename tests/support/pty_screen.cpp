/*
 * Runs a child on a new pseudo-terminal and reads what it writes. StartOnPty forks, gives the
 * child the slave side and the parent the master. ReadUntil polls that master and appends to the
 * caller's buffer, so text already read counts toward the next search.
 */
#include "tests/support/pty_screen.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace testing_support {

bool ReadUntil(int master, std::string& out, const std::string& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out.find(until) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd p{master, POLLIN, 0};
        // Polling in 100 ms steps lets the deadline be checked while the child stays silent.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;  // the child closed the terminal
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

PtyChild StartOnPty(const std::function<void(int slave)>& run) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(master);
        close(slave);
        throw std::runtime_error(std::string("fork: ") + std::strerror(error));
    }
    if (pid == 0) {
        close(master);
        run(slave);
        _exit(127);  // run ends the child itself
    }
    // The parent drops its copy of the slave so the master sees the end once the child closes its
    // side.
    close(slave);
    return {pid, master};
}

}  // namespace testing_support
