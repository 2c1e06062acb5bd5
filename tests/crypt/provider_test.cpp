/*
 * Tests how CryptAcquireContextA creates and opens key containers, each a directory in the key
 * store. The fixture's Acquire checks that success, a cleared last error and a nonzero handle
 * always go together. It releases any handle at once and returns the last error, so each test
 * compares only codes. The tests cover create versus open, rejected providers, types and flags,
 * the container names that are accepted, permissions of the prefix, releasing contexts, and a key
 * store in the user scope. Tests that chmod the prefix set it back to 0700 at their end.
 */
#include "platform/com/last_error.h"
#include "platform/crypt/provider.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/registry/registry.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

// Every test runs with a fresh prefix directory, so the key store starts empty.
class CryptProvider : public ::testing::Test {
protected:
    // The call's result and last error, starting from a last error that a success must clear.
    DWORD Acquire(const char* container, const char* provider, DWORD type, DWORD flags) {
        // 0xDEAD is a marker: a success must overwrite it with 0, and a failure must replace it
        // with its own code.
        SetLastError(0xDEAD);
        handle_ = 0;
        BOOL ok = CryptAcquireContextA(&handle_, container, provider, type, flags);
        DWORD error = GetLastError();
        EXPECT_EQ(ok != FALSE, error == 0);
        EXPECT_EQ(ok != FALSE, handle_ != 0);
        // Releasing at once leaves no context open between calls.
        if (ok) CryptReleaseContext(handle_, 0);
        return error;
    }
    // Asked again on every call, so a change of scope made inside a test is seen.
    fs::path KeyStore() const { return cryptapi::KeyStoreDirectory(); }

    testing_support::ScopedPrefix prefix_;
    HCRYPTPROV handle_ = 0;
};

TEST_F(CryptProvider, KeyStoreLiesInThePrefixDirectory) {
    EXPECT_EQ(KeyStore().parent_path(), fs::path(prefix_.dir().str()));
}

TEST_F(CryptProvider, NewKeysetCreatesOnceAndZeroFlagsOpens) {
    // Opening with flags 0 fails before the container exists. Creating then succeeds exactly once
    // and makes a directory of that name, a second create gives NTE_EXISTS, and an open succeeds.
    EXPECT_EQ(Acquire("EChequeContainer", MS_DEF_PROV_A, PROV_RSA_FULL, 0), NTE_BAD_KEYSET);
    EXPECT_EQ(Acquire("EChequeContainer", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET), 0u);
    EXPECT_TRUE(fs::is_directory(KeyStore() / "EChequeContainer"));
    EXPECT_EQ(Acquire("EChequeContainer", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET), NTE_EXISTS);
    EXPECT_EQ(Acquire("EChequeContainer", MS_DEF_PROV_A, PROV_RSA_FULL, 0), 0u);
    // Other names are other containers.
    EXPECT_EQ(Acquire("EChequeContainer ", MS_DEF_PROV_A, PROV_RSA_FULL, 0), NTE_BAD_KEYSET);
}

TEST_F(CryptProvider, RejectedRequests) {
    struct Case {
        const char* what;
        const char* provider;
        DWORD type;
        DWORD flags;
        DWORD error;
    };
    // Every case uses container "C". The existence check after the loop shows that no rejected
    // request created its directory.
    const Case cases[] = {
        {"provider name with a stray space", "Microsoft Base Cryptographic Provider v1.0 ",
         PROV_RSA_FULL, CRYPT_NEWKEYSET, NTE_KEYSET_NOT_DEF},
        {"unknown provider", "Another Provider", PROV_RSA_FULL, 0, NTE_KEYSET_NOT_DEF},
        {"named provider of another type", MS_DEF_PROV_A, 24, CRYPT_NEWKEYSET, NTE_PROV_TYPE_NO_MATCH},
        {"no provider of the type", nullptr, 24, CRYPT_NEWKEYSET, NTE_PROV_TYPE_NOT_DEF},
        {"unknown flag", MS_DEF_PROV_A, PROV_RSA_FULL, 0x40, NTE_BAD_FLAGS},
    };
    for (const Case& c : cases) EXPECT_EQ(Acquire("C", c.provider, c.type, c.flags), c.error) << c.what;
    EXPECT_FALSE(fs::exists(KeyStore() / "C"));

    SetLastError(0);
    // A null out-handle is refused before any container is made.
    EXPECT_FALSE(CryptAcquireContextA(nullptr, "C", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CryptProvider, ProviderNamesIgnoreCaseAndDefaultByType) {
    // A name in mixed case is accepted. Opening with no provider name and the same type then finds
    // the container, so the default provider of that type uses the same store.
    EXPECT_EQ(Acquire("A", "microsoft base cryptographic PROVIDER v1.0", PROV_RSA_FULL, CRYPT_NEWKEYSET), 0u);
    EXPECT_EQ(Acquire("A", nullptr, PROV_RSA_FULL, 0), 0u);
}

TEST_F(CryptProvider, NoContainerNameMeansTheUsersContainer) {
    // A null name and an empty name mean the same container, so the second create gives NTE_EXISTS
    // and the store holds exactly one entry.
    EXPECT_EQ(Acquire(nullptr, MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET), 0u);
    EXPECT_EQ(Acquire("", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET), NTE_EXISTS);
    EXPECT_EQ(std::distance(fs::directory_iterator(KeyStore()), fs::directory_iterator()), 1);
}

// Any name is a container of the store, never a path out of it.
TEST_F(CryptProvider, ContainerNamesStayInsideTheKeyStore) {
    // These names contain separators, dot names, padding spaces, non-ASCII bytes and a backslash.
    // Each must be created and then reopened, which yields one store entry per name.
    const char* names[] = {"../escape", "a/b", ".", "..", " padded ", "\xE9t\xE9", "a\\b"};
    for (const char* name : names) {
        EXPECT_EQ(Acquire(name, MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET), 0u) << name;
        EXPECT_EQ(Acquire(name, MS_DEF_PROV_A, PROV_RSA_FULL, 0), 0u) << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(KeyStore()), fs::directory_iterator()),
              static_cast<long>(std::size(names)));
    // The prefix directory holds only the key store, so no name made an entry beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(prefix_.dir().path()), fs::directory_iterator()), 1);
    // Spaces are kept as given, not trimmed.
    EXPECT_TRUE(fs::is_directory(KeyStore() / " padded "));
    std::string tooLong(300, 'x');
    // A 300-character name is refused with NTE_BAD_KEYSET_PARAM.
    EXPECT_EQ(Acquire(tooLong.c_str(), MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET), NTE_BAD_KEYSET_PARAM);
}

using testing_support::UnprivilegedScope;

TEST_F(CryptProvider, UnwritableKeyStoreIsAccessDenied) {
    // 0500 leaves the owner without write permission on the prefix while the UnprivilegedScope is
    // alive.
    ASSERT_EQ(::chmod(prefix_.dir().path().c_str(), 0500), 0);
    {
        UnprivilegedScope unprivileged;
        EXPECT_EQ(Acquire("C", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET),
                  static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    ::chmod(prefix_.dir().path().c_str(), 0700);
}

TEST_F(CryptProvider, KeyStoreInAPrefixOthersCanWriteIsRefused) {
    // Container C is made while the prefix is still private. After chmod 0777, both a new create
    // and the reopening of C are refused, and stderr must name the prefix directory.
    ASSERT_EQ(Acquire("C", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET), 0u);
    ASSERT_EQ(::chmod(prefix_.dir().path().c_str(), 0777), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Acquire("D", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Acquire("C", MS_DEF_PROV_A, PROV_RSA_FULL, 0), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(prefix_.dir().str()), std::string::npos);
    ::chmod(prefix_.dir().path().c_str(), 0700);
}

// Two contexts on one container get distinct handles. Flags 1 is refused and leaves a open, since
// the next release succeeds. After that, a fails as 0 or a made-up value does, while b still
// releases.
TEST_F(CryptProvider, ReleaseTakesEachContextOnce) {
    HCRYPTPROV a = 0, b = 0;
    ASSERT_TRUE(CryptAcquireContextA(&a, "C", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET));
    ASSERT_TRUE(CryptAcquireContextA(&b, "C", MS_DEF_PROV_A, PROV_RSA_FULL, 0));
    EXPECT_NE(a, b);
    EXPECT_FALSE(CryptReleaseContext(a, 1));
    EXPECT_EQ(GetLastError(), NTE_BAD_FLAGS);
    SetLastError(0xDEAD);
    EXPECT_TRUE(CryptReleaseContext(a, 0));
    EXPECT_EQ(GetLastError(), 0u);
    for (HCRYPTPROV bad : {a, HCRYPTPROV{0}, HCRYPTPROV{0xBAD0BAD}}) {
        EXPECT_FALSE(CryptReleaseContext(bad, 0));
        EXPECT_EQ(GetLastError(), NTE_BAD_UID);
    }
    EXPECT_TRUE(CryptReleaseContext(b, 0));
}

// The key store belongs to the user: it lies in the user scope, not in the machine scope, and a
// user who cannot change the machine scope still makes containers of their own.
TEST_F(CryptProvider, KeyStoreLiesInTheUserScope) {
    // Setting the user-scope variable moves the key store into "keys" under that directory. The
    // rest of the test needs root and skips otherwise.
    testing_support::TempDir user;
    testing_support::ScopedEnv userEnv(registry::kUserScopeVariable, user.str());
    EXPECT_EQ(KeyStore(), user.path() / "keys");
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // 0755 lets other users read the prefix but not write it.
    ASSERT_EQ(::chmod(prefix_.dir().path().c_str(), 0755), 0);
    // The user directory is handed to kNobody, so the container is made in a directory owned by
    // that user.
    ASSERT_EQ(::chown(user.path().c_str(), testing_support::kNobody, testing_support::kNobody), 0);
    {
        UnprivilegedScope unprivileged;
        EXPECT_EQ(Acquire("Mine", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET), 0u);
    }
    EXPECT_TRUE(fs::is_directory(user.path() / "keys" / "Mine"));
    EXPECT_FALSE(fs::exists(prefix_.dir().path() / "keys"));
    ::chmod(prefix_.dir().path().c_str(), 0700);
}

}  // namespace
