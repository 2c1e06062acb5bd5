/*
 * Checks how clsCryptoAPI handles sessions against the provider layer: how SessionStart picks the
 * provider and key container names, that a container is created once and reopened later, and that
 * SessionEnd and destruction release contexts. IsLive probes a handle by creating and destroying a
 * SHA-1 hash on it, and Container maps a name to its folder in the key store, so each test can
 * check both the handle and the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com/last_error.h"
#include "platform/crypt/provider.h"
#include "platform/runtime/dll_error.h"
#include "signer/clsCryptoAPI.h"
#include "signer/globals.h"
#include "tests/signer/signer_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace signer;
using SignerSession = SignerTest;

// A context is live when a hash object can be made on it.
bool IsLive(HCRYPTPROV context) {
    HCRYPTHASH hash = 0;
    if (!CryptCreateHash(context, CALG_SHA1, 0, 0, &hash)) return false;
    CryptDestroyHash(hash);
    return true;
}

fs::path Container(const char* name) { return fs::path(cryptapi::KeyStoreDirectory()) / name; }

TEST_F(SignerSession, BlankNamesSelectTheDefaults) {
    struct Case {
        const char16_t* provider;
        const char16_t* container;
    };
    // Blank means empty or only spaces: every pair starts on the default provider and the one
    // default container, leaving a single folder in the key store.
    const Case cases[] = {{u"", u""}, {u"   ", u" "}, {u" ", u""}};
    for (const Case& c : cases) {
        clsCryptoAPI crypto;
        EXPECT_TRUE(crypto.SessionStart(c.provider, c.container));
        EXPECT_TRUE(IsLive(crypto.lngProvider));
    }
    EXPECT_TRUE(fs::is_directory(Container("EChequeContainer")));
    EXPECT_EQ(std::distance(fs::directory_iterator(cryptapi::KeyStoreDirectory()), fs::directory_iterator()), 1);
    EXPECT_EQ(glngErrorNumber, 0);
}

TEST_F(SignerSession, OtherNamesAreUsedAsTheyAre) {
    clsCryptoAPI crypto;
    // Names that are not blank are used untrimmed, so the container folder keeps its spaces and
    // the default container is never made.
    EXPECT_TRUE(crypto.SessionStart(u"Microsoft Base Cryptographic Provider v1.0", u" Mine "));
    EXPECT_TRUE(fs::is_directory(Container(" Mine ")));
    EXPECT_FALSE(fs::exists(Container("EChequeContainer")));
}

// A real provider name with a leading or trailing space is not trimmed: the start fails with 901
// and lngProvider 0, and no error-log line is written.
TEST_F(SignerSession, ProviderNameWithAStraySpaceFailsWithoutALogLine) {
    for (const char16_t* provider : {u"Microsoft Base Cryptographic Provider v1.0 ",
                                     u" Microsoft Base Cryptographic Provider v1.0"}) {
        clsCryptoAPI crypto;
        EXPECT_FALSE(crypto.SessionStart(provider, u""));
        EXPECT_EQ(crypto.lngProvider, 0u);
        EXPECT_EQ(glngErrorNumber, 901);
    }
    EXPECT_FALSE(fs::exists(ErrorLogPath()));
}

TEST_F(SignerSession, ContainerIsCreatedFirstAndOpenedAfterwards) {
    ASSERT_FALSE(fs::exists(Container("EChequeContainer")));
    clsCryptoAPI first;
    ASSERT_TRUE(first.SessionStart(u"", u""));
    EXPECT_TRUE(fs::is_directory(Container("EChequeContainer")));
    clsCryptoAPI second;
    EXPECT_TRUE(second.SessionStart(u"", u""));
    EXPECT_EQ(runtime::LastDllError(), 0u);  // the opening attempt succeeded
    // Two starts on the same container get two distinct contexts, and both stay usable.
    EXPECT_NE(first.lngProvider, second.lngProvider);
    EXPECT_TRUE(IsLive(first.lngProvider));
    EXPECT_TRUE(IsLive(second.lngProvider));
}

TEST_F(SignerSession, EndReleasesTheContextOnce) {
    clsCryptoAPI crypto;
    ASSERT_TRUE(crypto.SessionStart(u"", u""));
    HCRYPTPROV context = crypto.lngProvider;
    crypto.SessionEnd();
    EXPECT_EQ(crypto.lngProvider, 0u);
    EXPECT_FALSE(IsLive(context));

    // Without a context SessionEnd makes no call at all.
    SetLastError(1234);
    // Recording 1234 as the last DLL error makes any API call by SessionEnd visible, because such
    // a call would overwrite one of the two values.
    runtime::RecordLastDllError();
    crypto.SessionEnd();
    clsCryptoAPI never;
    never.SessionEnd();
    EXPECT_EQ(GetLastError(), 1234u);
    EXPECT_EQ(runtime::LastDllError(), 1234u);
}

TEST_F(SignerSession, ContextsStillHeldAreReleased) {
    HCRYPTPROV first = 0;
    {
        clsCryptoAPI crypto;
        ASSERT_TRUE(crypto.SessionStart(u"", u""));
        first = crypto.lngProvider;
        // A second start does not lose the first context.
        ASSERT_TRUE(crypto.SessionStart(u"", u""));
        // The first context is already dead after the second start; leaving the scope then lets
        // the destructor release the second.
        EXPECT_FALSE(IsLive(first));
        first = crypto.lngProvider;
    }
    EXPECT_FALSE(IsLive(first));
}

}  // namespace
