// The owner of a BSTR that holds a secret: whichever way it lets go of one (going out of scope,
// put(), being assigned another), the characters are wiped before the BSTR is freed.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "platform/com_services/com_ptr.h"
#include "platform/com_services/secret_bstr.h"
#include "tests/secret/freed_memory_watch.h"

namespace {

constexpr char16_t kPassword[] = u"q7Kz9X";
constexpr std::u16string_view kText(kPassword, 6);

std::string_view Bytes() { return {reinterpret_cast<const char*>(kPassword), sizeof kPassword - sizeof(char16_t)}; }

TEST(SecretBStr, WipesWhatItHeldBeforeFreeingIt) {
    secret_test::FreedMemoryWatch watch(Bytes());
    {
        com::SecretBStr held(kText);
        EXPECT_EQ(held.view(), kText);
    }
    {
        com::SecretBStr held(kText);
        BSTR* slot = held.put();
        EXPECT_EQ(*slot, nullptr);
    }
    {
        com::SecretBStr first(kText), second(kText);
        second = std::move(first);
        EXPECT_EQ(first.get(), nullptr);
        EXPECT_EQ(second.view(), kText);
    }
    {
        com::SecretBStr adopted = com::SecretBStr::Adopt(SysAllocStringLen(kText.data(), 6));
        com::SecretBStr moved(std::move(adopted));
        EXPECT_EQ(moved.view(), kText);
    }
    EXPECT_EQ(watch.Hits(), 0);

    // A plain BStr leaves its text to the allocator, which the watch sees.
    { com::BStr plain(kText); }
    EXPECT_EQ(watch.Hits(), 1);
}

TEST(SecretBStr, HoldsNothingUntilGivenText) {
    com::SecretBStr empty;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_TRUE(empty.view().empty());
    EXPECT_EQ(com::SecretBStr::Adopt(nullptr).get(), nullptr);
}

}  // namespace
