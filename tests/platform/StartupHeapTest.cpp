#include "platform/StartupHeap.h"
#include "toolkit/gt/AddressSanitizer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

// The sanitizer's allocator keeps a heap of its own: there is nothing to measure under it.
#ifndef Q9_ADDRESS_SANITIZER
namespace
{
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

bool SystemFillsPagesInBulk()
{
    const long page = sysconf(_SC_PAGESIZE);
    void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool filled = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    return filled;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The process's resident memory, in bytes.
long ResidentBytes()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? resident * sysconf(_SC_PAGESIZE) : 0;
}

// Allocates and writes `bytes` in blocks of 256 KiB, as a start's pictures would, and returns the
// page faults that took; the blocks are kept, as a start keeps what it builds. Blocks this large
// come from the heap's top, not from room freed earlier in the process.
long FaultsToFill(size_t bytes)
{
    constexpr size_t kBlock = 256 << 10;
    const long before = MinorFaults();
    for (size_t done = 0; done < bytes; done += kBlock)
        std::memset(std::malloc(kBlock), 1, kBlock);
    return MinorFaults() - before;
}
}
#endif

// Each case runs in a child of its own, so that the heap is the child's alone and the faults
// counted are those of the blocks written.
TEST(StartupHeap, WhatTheStartAllocatesNextNeedsNoFaultOfItsOwn)
{
#ifdef Q9_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator keeps a heap of its own";
#else
    if (!SystemFillsPagesInBulk())
        GTEST_SKIP() << "this system fills pages only on touch";
    // Without the prefill a mebibyte written costs a fault for nearly each of its 256 pages...
    EXPECT_EXIT(
        {
            mallopt(M_MMAP_THRESHOLD, 4 << 20);
            mallopt(M_TRIM_THRESHOLD, 8 << 20);
            std::_Exit(FaultsToFill(1 << 20) > 128 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // ...with it, next to none.
    EXPECT_EXIT(
        {
            mallopt(M_MMAP_THRESHOLD, 8 << 20);
            mallopt(M_TRIM_THRESHOLD, 16 << 20);
            PrefillHeap(2 << 20);
            std::_Exit(FaultsToFill(1 << 20) < 16 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // A block the heap would not keep (above the mapping threshold) is not filled: the program
    // does not hold two mebibytes for nothing, and what it allocates next faults as before.
    EXPECT_EXIT(
        {
            mallopt(M_MMAP_THRESHOLD, 128 << 10);
            mallopt(M_TRIM_THRESHOLD, 8 << 20);
            PrefillHeap(2 << 20);
            std::_Exit(FaultsToFill(1 << 20) > 128 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // What is filled is what was asked for: a size between huge pages is not rounded up to the
    // next one, which the program would hold for nothing.
    EXPECT_EXIT(
        {
            mallopt(M_MMAP_THRESHOLD, 8 << 20);
            mallopt(M_TRIM_THRESHOLD, 16 << 20);
            const long before = ResidentBytes();
            PrefillHeap((2 << 20) + (512 << 10));
            const long grown = ResidentBytes() - before;
            std::_Exit(grown >= (2 << 20) && grown < (3 << 20) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
#endif
}
