// xmlsign verify's reader of signed documents on any text: it splits or says why not.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_input.h"
#include "tools/xmlsign/wrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = fuzzing::TextOf(data, size);
    std::string reason;
    auto parts = xmlsign::SplitWrapper(text, &reason);
    if (!parts && reason.empty()) std::abort();  // a refusal always says why
    return 0;
}
