#include "model/CVeyModelMemory.h"
#include "toolkit/gt/AddressSanitizer.h"

#include <atomic>
#include <cstdint>

#ifdef Q9_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define Q9_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define Q9_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define Q9_POISON(p, n) ((void)(p), (void)(n))
#define Q9_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace
{
constexpr size_t kAlign = alignof(std::max_align_t);
// A record whose size is a multiple of 32 bytes starts on 32 bytes: a value list is 32-byte
// records copied one store each, and a record that straddles two cache lines costs every other
// store twice. Other records (leaves, script elements) stay packed on kAlign.
constexpr size_t kWideAlign = 32;
constexpr size_t kBlockSize = 64 * 1024;
// Larger records (a leaf of hundreds of values) get a heap allocation of their own: in a block
// they would leave too much of it unused.
constexpr size_t kLargestInBlock = kBlockSize / 4;
// Emptied blocks one thread keeps: 32 MiB, the value lists and leaves of the largest model the
// creation limits allow. A block past that goes back to the heap.
constexpr size_t kMaxKeptBlocks = 512;

constexpr size_t RoundUp(size_t size)
{
    return (size + kAlign - 1) & ~(kAlign - 1);
}

// While a thread fills a block, it counts the records it hands out alone, without a locked
// operation per record: the block's count starts at kFilling and only frees lower it. When the
// thread moves on it adds what it handed out and takes kFilling away, which leaves the records
// still alive.
constexpr size_t kFilling = size_t(1) << 40;

struct CBlock
{
    // kFilling less the records freed while a thread fills the block, the records alive after.
    std::atomic<size_t> users{kFilling};
    CBlock* nextKept = nullptr;
};

// In front of every record.
struct CHeader
{
    CBlock* block;   // null for a record with a heap allocation of its own
    size_t size;
};

constexpr size_t kHeaderSize = RoundUp(sizeof(CHeader));
constexpr size_t kFirstRecord = RoundUp(sizeof(CBlock));

class CThreadBlocks;
void Release(CBlock* block, size_t count);
// The calling thread's blocks; null before its first allocation and once the thread's objects
// are destroyed (a model held by a static object is freed after that).
thread_local CThreadBlocks* t_blocks = nullptr;
thread_local bool t_blocksGone = false;

void DeleteBlock(CBlock* block)
{
    Q9_UNPOISON(block, kBlockSize);
    block->~CBlock();
    ::operator delete(block, std::align_val_t(kWideAlign));
}

class CThreadBlocks
{
public:
    ~CThreadBlocks()
    {
        ReleaseFreedRun();
        t_blocks = nullptr;
        t_blocksGone = true;
        if (m_filling)
            Retire(m_filling, m_handedOut);
        while (m_kept)
        {
            CBlock* block = m_kept;
            m_kept = block->nextKept;
            DeleteBlock(block);
        }
    }

    void* Allocate(size_t size)
    {
        // Blocks start on kWideAlign; the gap left in front of a wide record is never handed out.
        const bool wide = size % kWideAlign == 0;
        const auto gapAt = [wide](size_t used) { return wide ? (used + kHeaderSize) % kWideAlign : 0; };
        size_t gap = gapAt(m_used);
        if (!m_filling || m_used + gap + kHeaderSize + RoundUp(size) > kBlockSize)
        {
            StartBlock();
            gap = gapAt(m_used);
        }
        char* const at = reinterpret_cast<char*>(m_filling) + m_used + gap;
        m_used += gap + kHeaderSize + RoundUp(size);
        ++m_handedOut;
        Q9_UNPOISON(at, kHeaderSize);
        new (at) CHeader{m_filling, size};
        Q9_POISON(at, kHeaderSize);
        Q9_UNPOISON(at + kHeaderSize, size);
        return at + kHeaderSize;
    }

    // A record of `block` was freed on this thread. Records are freed in runs from one block (a
    // type's script elements once the type is converted, a cleared model's leaves in the order
    // they were made): the block's count is lowered once for the run, not with a locked operation
    // for each record, which costs more than the rest of freeing it.
    void NoteFreedRecord(CBlock* block)
    {
        if (block == m_runBlock)
        {
            ++m_runRecords;
            return;
        }
        ReleaseFreedRun();
        m_runBlock = block;
        m_runRecords = 1;
    }

    // Lowers the count of the block of the run freed last. The run's records keep the block alive
    // until then; the block may be emptied and recycled by it.
    void ReleaseFreedRun()
    {
        CBlock* const block = m_runBlock;
        if (!block)
            return;
        m_runBlock = nullptr;
        Release(block, m_runRecords);
    }

    // A record of `block` was freed on this thread, leaving `users`.
    void NoteFreed(const CBlock* block, size_t users)
    {
        // Everything handed out from the block being filled is free again: it starts over.
        if (block == m_filling && users == kFilling - m_handedOut)
            m_used = kFirstRecord;
    }

    // Keeps an emptied block for the next model, up to the limit.
    bool Keep(CBlock* block)
    {
        if (m_keptCount >= kMaxKeptBlocks)
            return false;
        block->nextKept = m_kept;
        m_kept = block;
        ++m_keptCount;
        return true;
    }

    size_t GetKeptBytes() const { return m_keptCount * kBlockSize; }

    // Gives up `block`, which some thread has emptied.
    static void Recycle(CBlock* block)
    {
        Q9_POISON(reinterpret_cast<char*>(block) + kFirstRecord, kBlockSize - kFirstRecord);
        if (!t_blocks || !t_blocks->Keep(block))
            DeleteBlock(block);
    }

private:
    // The thread stops filling `block`, from which it handed out `handedOut` records.
    static void Retire(CBlock* block, size_t handedOut)
    {
        const size_t stillFilling = kFilling - handedOut;
        if (block->users.fetch_sub(stillFilling, std::memory_order_acq_rel) == stillFilling)
            Recycle(block);
    }

    void StartBlock()
    {
        CBlock* next = m_kept;
        if (next)
        {
            m_kept = next->nextKept;
            --m_keptCount;
            next->users.store(kFilling, std::memory_order_relaxed);
            next->nextKept = nullptr;
        }
        else
        {
            next = new (::operator new(kBlockSize, std::align_val_t(kWideAlign))) CBlock;
            Q9_POISON(reinterpret_cast<char*>(next) + kFirstRecord, kBlockSize - kFirstRecord);
        }
        if (m_filling)
            Retire(m_filling, m_handedOut);
        m_filling = next;
        m_used = kFirstRecord;
        m_handedOut = 0;
    }

    CBlock* m_filling = nullptr;
    size_t m_used = 0;
    size_t m_handedOut = 0;
    CBlock* m_kept = nullptr;
    size_t m_keptCount = 0;
    // The run of freed records not yet taken off their block's count.
    CBlock* m_runBlock = nullptr;
    size_t m_runRecords = 0;
};

void Release(CBlock* block, size_t count)
{
    const size_t users = block->users.fetch_sub(count, std::memory_order_acq_rel) - count;
    if (users == 0)
        CThreadBlocks::Recycle(block);
    else if (t_blocks)
        t_blocks->NoteFreed(block, users);
}

CThreadBlocks* ThreadBlocks()
{
    if (!t_blocks && !t_blocksGone)
    {
        thread_local CThreadBlocks blocks;
        t_blocks = &blocks;
    }
    return t_blocks;
}
}

void* VeyModelMemory::Allocate(size_t size)
{
    CThreadBlocks* blocks = size <= kLargestInBlock ? ThreadBlocks() : nullptr;
    if (blocks)
        return blocks->Allocate(size);
    // A record of its own starts on kWideAlign too, its header at the end of the room in front.
    if (size > static_cast<size_t>(-1) - kWideAlign)
        throw std::bad_alloc();
    char* const base = static_cast<char*>(::operator new(kWideAlign + size, std::align_val_t(kWideAlign)));
    char* const at = base + kWideAlign - kHeaderSize;
    new (at) CHeader{nullptr, size};
    Q9_POISON(at, kHeaderSize);
    return at + kHeaderSize;
}

void VeyModelMemory::Free(void* p) noexcept
{
    if (!p)
        return;
    char* const at = static_cast<char*>(p) - kHeaderSize;
    Q9_UNPOISON(at, kHeaderSize);
    const CHeader header = *reinterpret_cast<const CHeader*>(at);
    if (!header.block)
    {
        ::operator delete(static_cast<char*>(p) - kWideAlign, std::align_val_t(kWideAlign));
        return;
    }
    Q9_POISON(at, kHeaderSize + header.size);
    if (CThreadBlocks* blocks = ThreadBlocks())
        blocks->NoteFreedRecord(header.block);
    else
        Release(header.block, 1);
}

size_t VeyModelMemory::GetKeptBytes()
{
    CThreadBlocks* blocks = ThreadBlocks();
    if (!blocks)
        return 0;
    blocks->ReleaseFreedRun();
    return blocks->GetKeptBytes();
}
