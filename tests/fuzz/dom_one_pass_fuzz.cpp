// The DOM as it reads (one pass where it can) against the DOM that builds the whole tree, on any
// text: the same verdict and byte for byte the same serialization, with and without the Id.
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/one_pass_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Comparison comparison;
    if (!fuzzing::Compare(fuzzing::TextOf(data, size), &comparison) || !comparison.Same()) std::abort();
    return 0;
}
