// Cryptoki return values by their standard names, for messages.
#pragma once

#include <string>

namespace xmlsign {

// "CKR_PIN_INCORRECT (0x000000A0)"; a value without a standard name: "vendor-defined (0x80000001)"
// or "0x00000123".
std::string CryptokiReturnText(unsigned long rv);

}  // namespace xmlsign
