// Fresh memory is faulted in a page at a time, and on the virtual machines this runs on each fault
// is dear: for a buffer of many megabytes (the text of a large document), asking for huge pages
// before it is first written makes the faults some 500 times fewer.
#pragma once

#include <cstddef>

namespace com {

// Advice only: nothing happens for a buffer of a few megabytes or less, or where the kernel
// declines. Call it before the buffer is first written.
void AdviseHugePages(void* data, std::size_t size);

}  // namespace com
