/*
 * Creates the signer for a key store: SmartCard gets clsSmartCard and any other value gets
 * clsSoftware, unless a test error was set first.
 */
#include "signer/signers.h"

#include "signer/clsSmartCard.h"
#include "signer/clsSoftware.h"

namespace signer {

namespace {
// Thread-local, so an injected error affects only its own thread.
thread_local std::optional<runtime::Error> g_creationError;
}  // namespace

std::unique_ptr<clsIcrypto> NewSigner(KeyStore store) {
    if (g_creationError) throw *g_creationError;
    if (store == KeyStore::SmartCard) return std::make_unique<clsSmartCard>();
    return std::make_unique<clsSoftware>();
}

void SetSignerCreationErrorForTesting(std::optional<runtime::Error> error) { g_creationError = std::move(error); }

}  // namespace signer
