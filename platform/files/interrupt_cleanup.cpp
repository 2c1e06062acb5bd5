#include "platform/files/interrupt_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace files {
namespace {

constexpr int kSlots = 16;
constexpr int kSignals[] = {SIGINT, SIGTERM};

// The handler reads only these: a slot's path is written before it is marked in use.
struct Slot {
    std::atomic<bool> inUse{false};
    char path[PATH_MAX];
};
Slot g_slots[kSlots];

// The dispositions the process had before the first registration; changed under g_mutex only.
std::mutex g_mutex;
int g_registered = 0;
struct sigaction g_previous[2];
std::atomic<bool> g_installed[2];

int IndexOf(int signal) { return signal == SIGINT ? 0 : 1; }

void OnInterrupt(int signal) {
    const int saved = errno;
    for (Slot& slot : g_slots)
        if (slot.inUse.load()) ::unlink(slot.path);
    const int i = IndexOf(signal);
    if (g_installed[i].exchange(false)) ::sigaction(signal, &g_previous[i], nullptr);
    errno = saved;
    // Blocked while this handler runs: delivered again, to the old disposition, when it returns.
    ::raise(signal);
}

// Our handler for each signal that is not ignored and not already ours.
void Install() {
    for (int signal : kSignals) {
        const int i = IndexOf(signal);
        if (g_installed[i]) continue;
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction ours {};
        ours.sa_handler = OnInterrupt;
        ::sigemptyset(&ours.sa_mask);
        for (int s : kSignals) ::sigaddset(&ours.sa_mask, s);
        ours.sa_flags = SA_RESTART;
        g_previous[i] = current;
        if (::sigaction(signal, &ours, nullptr) == 0) g_installed[i] = true;
    }
}

void Restore() {
    for (int signal : kSignals) {
        const int i = IndexOf(signal);
        if (g_installed[i].exchange(false)) ::sigaction(signal, &g_previous[i], nullptr);
    }
}

}  // namespace

RemovedOnInterrupt::RemovedOnInterrupt(const std::string& path) : slot_(-1) {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec || absolute.size() >= PATH_MAX) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int i = 0; i < kSlots; ++i) {
        if (g_slots[i].inUse.load()) continue;
        std::memcpy(g_slots[i].path, absolute.c_str(), absolute.size() + 1);
        g_slots[i].inUse = true;
        slot_ = i;
        break;
    }
    if (slot_ < 0) return;
    ++g_registered;
    Install();  // again after a signal put the old disposition back
}

RemovedOnInterrupt::~RemovedOnInterrupt() {
    if (slot_ < 0) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_slots[slot_].inUse = false;
    if (--g_registered == 0) Restore();
}

}  // namespace files
