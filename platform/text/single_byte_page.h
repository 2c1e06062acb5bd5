// The characters of a single-byte code page as two tables, so that converting a large text costs
// one lookup per character instead of a trip through iconv. Internal to platform/text.
#pragma once

#include <array>
#include <cstdint>

#include "platform/com/types.h"

namespace text::detail {

struct SingleBytePage {
    static constexpr char16_t kUndefined = 0xFFFD;  // a byte the page leaves undefined
    static constexpr int16_t kNoByte = -1;          // a character the page cannot hold
    std::array<char16_t, 256> toWide;
    std::array<int16_t, 0x10000> toByte;
};

// The tables of the code page, built from iconv's own conversions the first time they are asked
// for; null for a page of more than one byte per character or one iconv does not know.
const SingleBytePage* SingleBytePageOf(UINT codePage);

}  // namespace text::detail
