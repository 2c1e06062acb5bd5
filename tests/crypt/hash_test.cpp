/*
 * Exercises the SHA-1 hash objects of the crypt provider. Each test opens a new keyset container
 * "C" in a fresh prefix and creates a SHA-1 hash on it. HashText feeds text into that hash, and
 * Value reads the digest as lowercase hex. The tests cover data fed in pieces, asking for the
 * digest length before the digest, the finished state after the value is read, the error codes of
 * rejected calls, and how destroying a hash or releasing its context ends its handle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com/last_error.h"
#include "platform/crypt/provider.h"
#include "platform/registry/registry.h"
#include "tests/support/temp_dir.h"

namespace {

// Each byte becomes two lowercase digits, high nibble first, so 0xA9 gives "a9" and the result is
// twice as long as the input.
std::string Hex(const BYTE* bytes, DWORD length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (DWORD i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

class CryptHash : public ::testing::Test {
protected:
    void SetUp() override {
        // CRYPT_NEWKEYSET succeeds because the prefix gives every test an empty key store. A
        // failed ASSERT ends SetUp, so the test body never runs on a zero handle.
        ASSERT_TRUE(CryptAcquireContextA(&provider_, "C", MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET));
        ASSERT_TRUE(CryptCreateHash(provider_, CALG_SHA1, 0, 0, &hash_));
    }
    void TearDown() override {
        // The hash is destroyed before its context is released. When a test has already released
        // the context, both calls fail and their results are ignored.
        CryptDestroyHash(hash_);
        CryptReleaseContext(provider_, 0);
    }
    bool HashText(const std::string& text) {
        return CryptHashData(hash_, reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>(text.size()), 0) != FALSE;
    }
    // The buffer fits SHA-1's 20 bytes. EXPECT rather than ASSERT lets a test go on after a bad
    // read. Reading the value finishes the hash, as FinishedHashTakesNoMoreData shows.
    std::string Value() {
        BYTE value[20];
        DWORD length = sizeof value;
        EXPECT_TRUE(CryptGetHashParam(hash_, HP_HASHVAL, value, &length, 0));
        EXPECT_EQ(length, 20u);
        return Hex(value, length);
    }

    // Built before SetUp runs, so the prefix directory exists when SetUp creates the container.
    testing_support::ScopedPrefix prefix_;
    HCRYPTPROV provider_ = 0;
    HCRYPTHASH hash_ = 0;
};

TEST_F(CryptHash, Sha1OfTheDataInPieces) {
    EXPECT_TRUE(HashText("a"));
    // A null pointer with length zero is accepted and adds nothing, while the same null pointer
    // with length 1 is rejected in RejectedCalls.
    EXPECT_TRUE(CryptHashData(hash_, nullptr, 0, 0));
    EXPECT_TRUE(HashText("bc"));
    EXPECT_EQ(Value(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Value(), "a9993e364706816aba3e25717850c26c9cd0d89d");  // reading again gives the same
}

// No data is fed, so this is the digest of zero bytes.
TEST_F(CryptHash, Sha1OfNothing) { EXPECT_EQ(Value(), "da39a3ee5e6b4b0d3255bfef95601890afd80709"); }

TEST_F(CryptHash, LengthQueryThenValue) {
    SetLastError(0xDEAD);
    DWORD length = 0;
    // A null buffer asks only for the length. A success must replace the 0xDEAD marker with 0.
    EXPECT_TRUE(CryptGetHashParam(hash_, HP_HASHVAL, nullptr, &length, 0));
    EXPECT_EQ(length, 20u);
    EXPECT_EQ(GetLastError(), 0u);
    BYTE small[19];
    length = sizeof small;
    // The 19-byte buffer is one byte short. The call fails with ERROR_MORE_DATA and sets length to
    // the 20 bytes needed.
    EXPECT_FALSE(CryptGetHashParam(hash_, HP_HASHVAL, small, &length, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(length, 20u);
    // A refused read does not finish the hash.
    EXPECT_TRUE(HashText("abc"));
    EXPECT_EQ(Value(), "a9993e364706816aba3e25717850c26c9cd0d89d");

    DWORD size = 0;
    length = sizeof size;
    // HP_HASHSIZE is still readable after the hash has finished, and it comes back as a DWORD.
    EXPECT_TRUE(CryptGetHashParam(hash_, HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &length, 0));
    EXPECT_EQ(size, 20u);
}

TEST_F(CryptHash, FinishedHashTakesNoMoreData) {
    Value();
    EXPECT_FALSE(HashText("more"));
    EXPECT_EQ(GetLastError(), NTE_BAD_HASH_STATE);
}

TEST_F(CryptHash, RejectedCalls) {
    HCRYPTHASH other = 0;
    BYTE buffer[20];
    DWORD length = sizeof buffer;
    const DWORD invalidParameter = static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    struct Case {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;
    };
    // Each case is a call that must fail, with its expected last error. Every create call writes
    // to other, so the later check of other proves that no failed create handed out a handle.
    const Case cases[] = {
        {"no provider", [&] { return CryptCreateHash(0, CALG_SHA1, 0, 0, &other); }, NTE_BAD_UID},
        {"made-up provider", [&] { return CryptCreateHash(0xBAD0BAD, CALG_SHA1, 0, 0, &other); }, NTE_BAD_UID},
        {"hash as provider", [&] { return CryptCreateHash(hash_, CALG_SHA1, 0, 0, &other); }, NTE_BAD_UID},
        {"other algorithm", [&] { return CryptCreateHash(provider_, 0x8003, 0, 0, &other); }, NTE_BAD_ALGID},
        {"a key", [&] { return CryptCreateHash(provider_, CALG_SHA1, 7, 0, &other); }, NTE_BAD_KEY},
        {"hash flags", [&] { return CryptCreateHash(provider_, CALG_SHA1, 0, 1, &other); }, NTE_BAD_FLAGS},
        {"no out handle", [&] { return CryptCreateHash(provider_, CALG_SHA1, 0, 0, nullptr); }, invalidParameter},
        {"data of no hash", [&] { return CryptHashData(0, buffer, 1, 0); }, NTE_BAD_HASH},
        {"provider as hash", [&] { return CryptHashData(provider_, buffer, 1, 0); }, NTE_BAD_HASH},
        {"null data", [&] { return CryptHashData(hash_, nullptr, 1, 0); }, invalidParameter},
        {"data flags", [&] { return CryptHashData(hash_, buffer, 1, 1); }, NTE_BAD_FLAGS},
        {"unknown parameter", [&] { return CryptGetHashParam(hash_, 99, buffer, &length, 0); }, NTE_BAD_TYPE},
        {"no length", [&] { return CryptGetHashParam(hash_, HP_HASHVAL, buffer, nullptr, 0); }, invalidParameter},
        {"param of no hash", [&] { return CryptGetHashParam(0, HP_HASHVAL, buffer, &length, 0); }, NTE_BAD_HASH},
        {"destroy no hash", [&] { return CryptDestroyHash(0); }, NTE_BAD_HASH},
    };
    for (const Case& c : cases) {
        // The last error is cleared before each call, so a code left by an earlier case cannot
        // satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(other, 0u);
    // None of these touched the hash in progress.
    EXPECT_EQ(Value(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(CryptHash, HandlesDieWithTheirOwners) {
    HCRYPTHASH second = 0;
    ASSERT_TRUE(CryptCreateHash(provider_, CALG_SHA1, 0, 0, &second));
    EXPECT_NE(second, hash_);
    EXPECT_TRUE(CryptDestroyHash(second));
    // A second destroy of the same handle fails, so each hash handle can be destroyed only once.
    EXPECT_FALSE(CryptDestroyHash(second));
    EXPECT_EQ(GetLastError(), NTE_BAD_HASH);

    // Releasing the context destroys the hash objects still open on it.
    ASSERT_TRUE(CryptReleaseContext(provider_, 0));
    // hash_ itself was never destroyed, yet it now fails as an unknown hash.
    EXPECT_FALSE(HashText("x"));
    EXPECT_EQ(GetLastError(), NTE_BAD_HASH);
}

}  // namespace
