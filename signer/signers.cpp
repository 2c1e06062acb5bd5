#include "signer/signers.h"

#include "signer/clsSmartCard.h"

namespace signer {

namespace {
thread_local std::optional<runtime::Error> g_creationError;
constexpr LONG kErrCannotCreateObject = 429;
}  // namespace

std::unique_ptr<clsIcrypto> NewSigner(KeyStore store) {
    if (g_creationError) throw *g_creationError;
    if (store == KeyStore::SmartCard) return std::make_unique<clsSmartCard>();
    runtime::Raise(kErrCannotCreateObject, u"ActiveX component can't create object");
}

void SetSignerCreationErrorForTesting(std::optional<runtime::Error> error) { g_creationError = std::move(error); }

}  // namespace signer
