// The work a key file may ask for, counted from the algorithms and bags it names: each derivation
// within its limit, all of a file's derivations within theirs, and algorithms whose parameters
// cannot be read or whose derivation is unknown refused.
#include "components/keyfilesigner/key_file_limits.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>

namespace {

using keyfilesigner::kMaxIterations;
using keyfilesigner::Workload;

struct AlgorithmFree {
    void operator()(X509_ALGOR* a) const { X509_ALGOR_free(a); }
};
using Algorithm = std::unique_ptr<X509_ALGOR, AlgorithmFree>;

// None of these derives anything: they only write the parameters.
Algorithm Pkcs12Pbe(long long iterations) {
    return Algorithm(PKCS5_pbe_set(NID_pbe_WithSHA1And3_Key_TripleDES_CBC, static_cast<int>(iterations), nullptr, 0));
}
Algorithm Pbkdf2(long long iterations) {
    return Algorithm(PKCS5_pbe2_set_iv(EVP_aes_256_cbc(), static_cast<int>(iterations), nullptr, 0, nullptr,
                                       NID_hmacWithSHA256));
}
Algorithm Scrypt(uint64_t cost, uint64_t blockSize, uint64_t parallel) {
    return Algorithm(PKCS5_pbe2_set_scrypt(EVP_aes_256_cbc(), nullptr, 0, nullptr, cost, blockSize, parallel));
}

TEST(KeyFileWorkload, EachDerivationStaysWithinItsLimit) {
    const struct {
        const char* name;
        Algorithm algorithm;
        bool accepted;
    } cases[] = {
        {"PKCS #12 PBE at the limit", Pkcs12Pbe(kMaxIterations), true},
        {"PKCS #12 PBE one above", Pkcs12Pbe(kMaxIterations + 1), false},
        {"PBKDF2 at 600,000", Pbkdf2(600'000), true},
        {"PBKDF2 at 2^31-1", Pbkdf2(2147483647), false},
        {"scrypt 2^14, 8, 1", Scrypt(1 << 14, 8, 1), true},
        {"scrypt 2^14, 8, 100", Scrypt(1 << 14, 8, 100), false},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.algorithm, nullptr) << c.name;
        Workload work;
        EXPECT_EQ(work.AddDerivation(c.algorithm.get()), c.accepted) << c.name;
    }
    Algorithm unknown(X509_ALGOR_new());
    X509_ALGOR_set0(unknown.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
    Workload work;
    EXPECT_FALSE(work.AddDerivation(unknown.get()));
    EXPECT_FALSE(work.AddDerivation(nullptr));
}

// Many derivations each within the limit still add up: a file cannot ask for a thousand keys of
// ten million iterations each.
TEST(KeyFileWorkload, AllDerivationsOfAFileStayWithinTheirLimit) {
    Workload work;
    const Algorithm atLimit = Pbkdf2(kMaxIterations);
    for (long long done = 0; done + kMaxIterations <= keyfilesigner::kMaxTotalIterations; done += kMaxIterations)
        EXPECT_TRUE(work.AddDerivation(atLimit.get()));
    EXPECT_FALSE(work.AddDerivation(Pbkdf2(1).get()));
}

}  // namespace
