/*
 * Keeps one private OpenSSL library context for the process, made on first use with the default
 * and legacy providers loaded, and unloads both providers before freeing it at static teardown.
 */
#include "components/keyfilesigner/library_context.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>

namespace keyfilesigner {
namespace {

class OwnContext {
public:
    OwnContext() : context_(OSSL_LIB_CTX_new()) {
        if (context_ == nullptr) return;
        default_ = OSSL_PROVIDER_load(context_, "default");
        legacy_ = OSSL_PROVIDER_load(context_, "legacy");
    }
    ~OwnContext() {
        if (legacy_ != nullptr) OSSL_PROVIDER_unload(legacy_);
        if (default_ != nullptr) OSSL_PROVIDER_unload(default_);
        OSSL_LIB_CTX_free(context_);
    }
    OwnContext(const OwnContext&) = delete;
    OwnContext& operator=(const OwnContext&) = delete;

    // Null unless the default provider loaded; a missing legacy provider alone still yields the
    // context.
    OSSL_LIB_CTX* Get() const { return default_ != nullptr ? context_ : nullptr; }

private:
    OSSL_LIB_CTX* context_;
    OSSL_PROVIDER* default_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
};

}  // namespace

OSSL_LIB_CTX* LibraryContext() {
    static OwnContext context;
    return context.Get();
}

}  // namespace keyfilesigner
