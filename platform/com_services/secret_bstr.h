// The owner of a BSTR that holds a secret (a password, a PIN): like BStr, but its characters are
// wiped before it is freed, and it is never copied.
#pragma once

#include <string_view>
#include <utility>

#include "platform/com/types.h"

namespace com {

class SecretBStr {
public:
    SecretBStr() = default;
    explicit SecretBStr(std::u16string_view text)
        : s_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    SecretBStr(SecretBStr&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
    SecretBStr& operator=(SecretBStr&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.s_, nullptr));
        return *this;
    }
    ~SecretBStr() { Reset(nullptr); }
    SecretBStr(const SecretBStr&) = delete;
    SecretBStr& operator=(const SecretBStr&) = delete;

    // Adopts a BSTR the caller owned.
    static SecretBStr Adopt(BSTR s) {
        SecretBStr b;
        b.s_ = s;
        return b;
    }

    BSTR get() const { return s_; }
    // Wipes and releases what is held and returns the slot for an out-parameter.
    BSTR* put() {
        Reset(nullptr);
        return &s_;
    }
    std::u16string_view view() const {
        return s_ ? std::u16string_view(s_, SysStringLen(s_)) : std::u16string_view();
    }

private:
    // Wipes and frees the BSTR held, then holds s.
    void Reset(BSTR s) noexcept;

    BSTR s_ = nullptr;
};

}  // namespace com
