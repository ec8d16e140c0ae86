#include "platform/StartupHeap.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older systems refuse it and the pages fill on touch
#endif

namespace
{
constexpr std::uintptr_t kPageMask = 4096 - 1;
}

void PrefillHeap(std::size_t bytes)
{
    if (bytes == 0)
        return;
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        return;
    // Only a block below the heap's end is the heap's own: one in a mapping of its own would go
    // back to the system when freed, with the pages just filled.
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const auto first = (reinterpret_cast<std::uintptr_t>(block) + kPageMask) & ~kPageMask;
    const auto last = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~kPageMask;
    if (reinterpret_cast<std::uintptr_t>(block) + bytes <= end && first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    std::free(block);
}
