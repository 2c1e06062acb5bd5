// One owner for a VARIANT: whatever it holds (a BSTR, a reference) is cleared when the owner goes,
// on every path. The destructor never throws.
#pragma once

#include <utility>

#include "platform/com/types.h"

namespace com {

class Variant {
public:
    Variant() { VariantInit(&v_); }
    ~Variant() { VariantClear(&v_); }
    Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            VariantClear(&v_);
            v_ = other.v_;
            VariantInit(&other.v_);
        }
        return *this;
    }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    const VARIANT& get() const { return v_; }
    // The variant itself, to be changed in place (the target of a by-reference argument).
    VARIANT* modify() { return &v_; }
    // The cleared variant, for an out-parameter (an Invoke result).
    VARIANT* put() {
        VariantClear(&v_);
        return &v_;
    }

private:
    VARIANT v_;
};

}  // namespace com
