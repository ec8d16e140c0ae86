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
constexpr std::uintptr_t kHugePage = 2 << 20;
// What the allocator keeps before each block it hands out (its size word and the one before).
constexpr std::uintptr_t kBlockHeader = 2 * sizeof(std::size_t);

constexpr std::uintptr_t RoundUp(std::uintptr_t at, std::uintptr_t unit) { return (at + unit - 1) & ~(unit - 1); }

// The heap from the prefilled block's start to the first huge-page boundary: held, never
// touched, so that what the start allocates next begins on that boundary.
void* g_leadIn = nullptr;
}

void PrefillHeap(std::size_t bytes)
{
    if (bytes == 0 || g_leadIn)
        return;
    // The start's bytes in whole pages, from a huge-page boundary wherever the block begins.
    const std::uintptr_t filled = RoundUp(bytes, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)));
    const std::size_t room = filled + kHugePage;
    char* block = static_cast<char*>(std::malloc(room));
    if (!block)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    // Only a block below the heap's end is the heap's own: one in a mapping of its own would go
    // back to the system when freed, with the pages just filled.
    if (begin + room > reinterpret_cast<std::uintptr_t>(sbrk(0)))
    {
        std::free(block);
        return;
    }
    // A page of 2 MiB is filled in one step and then touched for nothing, where each small page
    // costs a fault, or, filled in bulk, as much again on first touch. Where the system gives no
    // huge pages the same range is filled in small ones, and so is what is left after the last
    // whole huge page: rounded up to one, it would be memory held for nothing.
    const std::uintptr_t first = RoundUp(begin, kHugePage);
    madvise(reinterpret_cast<void*>(first), filled & ~(kHugePage - 1), MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(first), filled, MADV_POPULATE_WRITE);
    std::free(block);
    // The lead-in is taken back at once from where the block began, ending where the filled
    // pages start; should the allocator place it elsewhere, it goes back and the start's first
    // blocks land before the filled pages, on pages of their own.
    if (first - begin < 2 * kBlockHeader)
        return;
    void* leadIn = std::malloc(first - begin - kBlockHeader / 2);
    if (leadIn == block)
        g_leadIn = leadIn;
    else
        std::free(leadIn);
}
