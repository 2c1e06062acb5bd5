// Cheque-like documents of a given size for the benchmarks: records with amounts, names with
// accented letters (all in code page 1252) and CR LF line ends, the same bytes on every run.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

std::u16string ChequeText(std::size_t approxChars);

// Sizes the benchmarks run at: a cheque and a large statement.
inline constexpr std::size_t kSmall = 1 << 10;
inline constexpr std::size_t kLarge = 4 << 20;

}  // namespace bench
