// Watches the heap for a secret: while a FreedMemoryWatch is alive, every block handed back to the
// allocator (by operator delete, free or SysFreeString) is searched for the secret's bytes before
// it is freed. A hit means some copy of the secret was given back without being wiped.
//
// The test program that uses it links freed_memory_watch.cpp, which takes over free. The test
// itself must keep the secret off the heap (string literals in pieces, stack buffers), or its own
// leftovers would count.
#pragma once

#include <string_view>

namespace secret_test {

class FreedMemoryWatch {
public:
    explicit FreedMemoryWatch(std::string_view secret);
    ~FreedMemoryWatch();
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    // Freed blocks that held the secret since the watch began.
    int Hits() const;
};

}  // namespace secret_test
