#include "platform/com/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace com {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

}  // namespace

void AdviseHugePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    // Only the huge pages that lie wholly inside the buffer.
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    if (size >= 2 * kHugePage && end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // advice: a refusal changes nothing
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace com
