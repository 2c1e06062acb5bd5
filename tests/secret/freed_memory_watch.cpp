#include "tests/secret/freed_memory_watch.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Plain storage: the check runs inside free and must not allocate.
char g_secret[64];
std::size_t g_secretSize = 0;
std::atomic<bool> g_armed{false};
std::atomic<int> g_hits{0};

void Check(const volatile void* address) {
    void* block = const_cast<void*>(address);
    if (block == nullptr || !g_armed.load(std::memory_order_relaxed)) return;
    const std::size_t size = malloc_usable_size(block);
    if (memmem(block, size, g_secret, g_secretSize) != nullptr) g_hits.fetch_add(1);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns the allocator: it calls the check before it frees any block.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                        void (*)(const volatile void*));
void CheckAllocation(const volatile void*, std::size_t) {}
[[maybe_unused]] const int g_hooked = __sanitizer_install_malloc_and_free_hooks(CheckAllocation, Check);
#endif

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void __libc_free(void* block);

// Every block goes back through free, whoever allocated it: operator delete, SysFreeString and the
// C libraries alike. The program's own free comes first, so the modules it loads use it too.
extern "C" void free(void* block) noexcept {
    Check(block);
    __libc_free(block);
}
#endif

namespace secret_test {

FreedMemoryWatch::FreedMemoryWatch(std::string_view secret) {
    g_secretSize = secret.size() < sizeof g_secret ? secret.size() : sizeof g_secret;
    std::memcpy(g_secret, secret.data(), g_secretSize);
    g_hits = 0;
    g_armed = g_secretSize > 0;
}

FreedMemoryWatch::~FreedMemoryWatch() {
    g_armed = false;
    explicit_bzero(g_secret, sizeof g_secret);
    g_secretSize = 0;
}

int FreedMemoryWatch::Hits() const { return g_hits.load(); }

}  // namespace secret_test
