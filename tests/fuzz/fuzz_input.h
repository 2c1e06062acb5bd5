// Turning a fuzz input into the text the code under test takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/text/codepage.h"

namespace fuzzing {

// The first byte picks the reading: even, the rest is UTF-8 (what files hold); odd, the rest
// is raw UTF-16 code units, lone surrogates and all (what a host may pass).
inline std::u16string TextOf(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    if ((data[0] & 1) == 0)
        return text::FromUtf8(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::u16string wide((size - 1) / 2, u'\0');
    if (!wide.empty()) std::memcpy(wide.data(), data + 1, wide.size() * 2);
    return wide;
}

}  // namespace fuzzing
