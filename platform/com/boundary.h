// The firewall at every module boundary (an exported call, a vtable method): whatever the body
// throws becomes the failure result the caller's contract names, and nothing gets out.
#pragma once

#include <new>

namespace com {

// The body's result; outOfMemory when it ran out of memory, failure for anything else it threw.
template <class Result, class Body>
Result Guarded(Body&& body, Result outOfMemory, Result failure) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return outOfMemory;
    } catch (...) {
        return failure;
    }
}

}  // namespace com
