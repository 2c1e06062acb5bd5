// The signer's own OpenSSL library context, with the default and the legacy providers loaded.
// Key files from older tools are encrypted with RC2-40 or 3DES, which only the legacy provider
// offers; loading it here leaves the host process's default context as it was.
#pragma once

#include <openssl/types.h>

namespace keyfilesigner {

// Made at the first call and kept while the module stays loaded; null when OpenSSL cannot make
// it or the default provider does not load. A missing legacy provider only loses legacy files.
OSSL_LIB_CTX* LibraryContext();

}  // namespace keyfilesigner
