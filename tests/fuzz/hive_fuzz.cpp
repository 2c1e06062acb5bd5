// The registry's hive reader on any file content: a hive it accepts writes out to a text that
// reads back to the same hive.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry/hive.h"
#include "platform/registry/hive_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    registry::detail::Key root;
    if (!registry::detail::ParseHive(text, &root)) return 0;
    const std::string written = registry::detail::SerializeHive(root);
    registry::detail::Key again;
    if (!registry::detail::ParseHive(written, &again)) std::abort();
    if (registry::detail::SerializeHive(again) != written) std::abort();
    return 0;
}
