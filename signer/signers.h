// Making the signer that a signing call selects: the token's or the key file's.
#pragma once

#include <memory>
#include <optional>

#include "platform/runtime/error.h"
#include "signer/clsIcrypto.h"

namespace signer {

enum class KeyStore { SmartCard, KeyFile };

// A new signer of that kind; a creation that fails raises a run-time error.
std::unique_ptr<clsIcrypto> NewSigner(KeyStore store);

// Makes every later NewSigner raise this error instead, as a creation that fails would;
// nullopt makes creation work again.
void SetSignerCreationErrorForTesting(std::optional<runtime::Error> error);

}  // namespace signer
