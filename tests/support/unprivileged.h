// Permissions do not bind root: a root test process acts as "nobody" while an UnprivilegedScope
// lives (the effective user only; root is taken back at its end).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

namespace testing_support {

inline constexpr uid_t kNobody = 65534;

class UnprivilegedScope {
public:
    UnprivilegedScope() : saved_(::geteuid()) {
        if (saved_ == 0) {
            EXPECT_EQ(::seteuid(kNobody), 0);
        }
    }
    ~UnprivilegedScope() {
        if (saved_ == 0) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

private:
    uid_t saved_;
};

}  // namespace testing_support
