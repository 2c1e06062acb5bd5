// Storing a signer's text output in the caller's variant.
#pragma once

#include <string_view>

#include "platform/com/types.h"

namespace signer {

// Stores the text in the output variant (or where a by-reference variant points). No memory
// raises 7, a target that cannot hold text 13.
void StoreText(VARIANT& target, std::u16string_view text);

}  // namespace signer
