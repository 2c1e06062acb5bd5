// What a benchmark reports as handled per iteration, for its bytes/second figure.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

namespace bench {

// bytes bytes of input per iteration.
inline void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// A text of chars UTF-16 characters per iteration, counted by its UTF-16 bytes.
inline void SetUtf16Bytes(benchmark::State& state, std::size_t chars) { SetBytes(state, chars * sizeof(char16_t)); }

}  // namespace bench
