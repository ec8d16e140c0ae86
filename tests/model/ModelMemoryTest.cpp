#include "model/CVeyModelMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
struct CRecord
{
    uint8_t* bytes;
    size_t size;
    uint8_t fill;
};

bool Holds(const CRecord& record)
{
    for (size_t i = 0; i < record.size; ++i)
        if (record.bytes[i] != record.fill)
            return false;
    return true;
}

// Records of mixed sizes, small ones from blocks and large ones of their own, each filled with a
// byte of its own: none may overlap another or lose its alignment, across blocks and after the
// blocks are reused. Sizes of a multiple of 32 (160, 1600, 16 KiB, 100000) start on 32 bytes.
TEST(ModelMemoryTest, RecordsOfMixedSizesKeepTheirBytesAcrossBlocksAndReuse)
{
    const size_t sizes[] = {1, 16, 24, 160, 1600, 5000, 16 * 1024, 16 * 1024 + 1, 100000, 32, 48};
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "new blocks" : "kept blocks");
        std::vector<CRecord> records;
        for (int i = 0; i < 400; ++i)
        {
            const size_t size = sizes[i % (sizeof sizes / sizeof sizes[0])];
            auto* bytes = static_cast<uint8_t*>(VeyModelMemory::Allocate(size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(bytes) % alignof(std::max_align_t), 0u) << size;
            // Value lists are copied 32 bytes a store: such records never straddle a cache line.
            if (size % 32 == 0)
            {
                ASSERT_EQ(reinterpret_cast<uintptr_t>(bytes) % 32, 0u) << size;
            }
            records.push_back({bytes, size, static_cast<uint8_t>(i)});
            std::memset(bytes, records.back().fill, size);
        }
        // Every other record goes first, so blocks are emptied out of order.
        for (size_t i = 0; i < records.size(); i += 2)
            VeyModelMemory::Free(records[i].bytes);
        for (size_t i = 1; i < records.size(); i += 2)
        {
            EXPECT_TRUE(Holds(records[i])) << "record " << i << " of " << records[i].size << " bytes";
            VeyModelMemory::Free(records[i].bytes);
        }
    }
    VeyModelMemory::Free(nullptr);
}

// A model larger than what is kept for the next one: once it is freed, the blocks past the limit
// go back to the heap rather than staying with the thread for good.
TEST(ModelMemoryTest, EmptiedBlocksAreKeptUpToALimit)
{
    constexpr size_t kRecordSize = 8 * 1024;
    constexpr size_t kModelBytes = 48u << 20;
    std::vector<void*> records;
    for (size_t bytes = 0; bytes < kModelBytes; bytes += kRecordSize)
        records.push_back(VeyModelMemory::Allocate(kRecordSize));
    const size_t keptBefore = VeyModelMemory::GetKeptBytes();
    for (void* record : records)
        VeyModelMemory::Free(record);
    const size_t kept = VeyModelMemory::GetKeptBytes();
    EXPECT_GT(kept, keptBefore) << "emptied blocks are kept for the next model";
    EXPECT_LE(kept, 32u << 20);

    // The next model takes the kept blocks first.
    std::vector<void*> next;
    for (int i = 0; i < 64; ++i)
        next.push_back(VeyModelMemory::Allocate(kRecordSize));
    EXPECT_LT(VeyModelMemory::GetKeptBytes(), kept);
    for (void* record : next)
        VeyModelMemory::Free(record);
}

// A model may be built on one thread and freed on another, and a thread may end while its records
// live on; the sanitizer build reports any block lost or freed twice.
TEST(ModelMemoryTest, RecordsOutliveTheThreadThatMadeThemAndAreFreedElsewhere)
{
    std::vector<void*> made;
    std::thread maker([&made] {
        for (int i = 0; i < 100; ++i)
        {
            made.push_back(VeyModelMemory::Allocate(1000));
            std::memset(made.back(), 0x5A, 1000);
        }
    });
    maker.join();
    for (void* record : made)
    {
        EXPECT_EQ(static_cast<uint8_t*>(record)[999], 0x5A);
        VeyModelMemory::Free(record);
    }

    std::vector<void*> mine;
    for (int i = 0; i < 100; ++i)
        mine.push_back(VeyModelMemory::Allocate(1000));
    std::thread freer([&mine] {
        for (void* record : mine)
            VeyModelMemory::Free(record);
    });
    freer.join();
}
}
