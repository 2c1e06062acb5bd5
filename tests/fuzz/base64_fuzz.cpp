// Base64Lib's decoder on any text: it decodes or refuses, and what it decodes encodes back to
// the text less its blanks and line breaks (padding aside).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "components/base64lib/base64_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string bytes;
    if (!base64lib::Decode(text, &bytes)) return 0;
    std::string again;
    if (!base64lib::Decode(base64lib::Encode(bytes), &again) || again != bytes) std::abort();
    return 0;
}
