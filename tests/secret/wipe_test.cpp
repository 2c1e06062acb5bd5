// The one wipe: a buffer, a string's whole storage, and a secret built up piece by piece that
// leaves no copy in freed memory.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/secret/wipe.h"
#include "tests/secret/freed_memory_watch.h"

namespace {

TEST(SecretWipe, OverwritesTheWholeBuffer) {
    std::string secret = "correct horse battery staple, and more to leave the small buffer";
    const char* storage = secret.data();
    const std::size_t capacity = secret.capacity();
    secret::Wipe(secret);
    EXPECT_TRUE(secret.empty());
    ASSERT_EQ(secret.data(), storage);  // same storage, now all zero
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(storage[i], '\0') << i;
}

TEST(SecretWipe, ReachesPastAShorterTextThatFollowedALongerOne) {
    std::string text(100, 'x');
    text.assign("short");  // the storage keeps the rest of the x's
    const char* storage = text.data();
    const std::size_t capacity = text.capacity();
    ASSERT_GE(capacity, 100u);
    secret::Wipe(text);
    ASSERT_EQ(text.data(), storage);
    EXPECT_EQ(std::string_view(storage, capacity).find_first_not_of('\0'), std::string_view::npos);
}

TEST(SecretWipe, OverwritesExactlyTheBytesItIsGiven) {
    char buffer[] = "abcdefgh";
    secret::Wipe(buffer + 2, 4);
    EXPECT_EQ(std::string_view(buffer, 8), std::string_view("ab\0\0\0\0gh", 8));
    secret::Wipe(nullptr, 8);  // nothing to wipe
    secret::Wipe(buffer, 0);
    EXPECT_EQ(buffer[0], 'a');
}

// Appended in pieces until the text has moved to larger storage several times: no storage it left
// may hold the secret. A plain append, for contrast, leaves copies the watch finds.
TEST(SecretAppend, GrowingLeavesNoCopyInFreedMemory) {
    const char piece[] = {'q', '7', 'K', 'z', '9', 'X'};  // on the stack, not the heap
    const std::string_view secret(piece, sizeof piece);
    {
        secret_test::FreedMemoryWatch watch(secret);
        std::string text;
        for (int i = 0; i < 40; ++i) secret::Append(text, secret);
        EXPECT_EQ(text.size(), 40 * sizeof piece);
        EXPECT_EQ(std::string_view(text).substr(6 * 39), secret);  // what it holds is whole
        secret::Wipe(text);
        EXPECT_EQ(watch.Hits(), 0);
    }
    {
        secret_test::FreedMemoryWatch watch(secret);
        std::string text;
        for (int i = 0; i < 40; ++i) text.append(secret);
        secret::Wipe(text);
        EXPECT_GT(watch.Hits(), 0) << "the watch sees storage given back unwiped";
    }
}

}  // namespace
