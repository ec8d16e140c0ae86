#include "model/CVeyModelMemory.h"

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define Q9_MODEL_MEMORY_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q9_MODEL_MEMORY_POISONS 1
#endif
#endif

#ifdef Q9_MODEL_MEMORY_POISONS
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

struct CBlock
{
    // Records in the block, plus one while a thread fills it.
    std::atomic<size_t> users{1};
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
// The calling thread's blocks; null before its first allocation and once the thread's objects
// are destroyed (a model held by a static object is freed after that).
thread_local CThreadBlocks* t_blocks = nullptr;
thread_local bool t_blocksGone = false;

void DeleteBlock(CBlock* block)
{
    Q9_UNPOISON(block, kBlockSize);
    block->~CBlock();
    ::operator delete(block);
}

class CThreadBlocks
{
public:
    ~CThreadBlocks()
    {
        t_blocks = nullptr;
        t_blocksGone = true;
        if (m_filling)
            Release(m_filling);
        while (m_kept)
        {
            CBlock* block = m_kept;
            m_kept = block->nextKept;
            DeleteBlock(block);
        }
    }

    void* Allocate(size_t size)
    {
        const size_t needed = kHeaderSize + RoundUp(size);
        if (!m_filling || m_used + needed > kBlockSize)
            StartBlock();
        CBlock* const block = m_filling;
        char* const at = reinterpret_cast<char*>(block) + m_used;
        m_used += needed;
        block->users.fetch_add(1, std::memory_order_relaxed);
        Q9_UNPOISON(at, kHeaderSize);
        new (at) CHeader{block, size};
        Q9_POISON(at, kHeaderSize);
        Q9_UNPOISON(at + kHeaderSize, size);
        return at + kHeaderSize;
    }

    // Called when `block`'s last record but the filling reference went: it starts over.
    void NoteEmptied(CBlock* block)
    {
        if (block == m_filling)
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

    static void Release(CBlock* block);

private:
    void StartBlock()
    {
        CBlock* next = m_kept;
        if (next)
        {
            m_kept = next->nextKept;
            --m_keptCount;
            next->users.store(1, std::memory_order_relaxed);
            next->nextKept = nullptr;
        }
        else
        {
            next = new (::operator new(kBlockSize)) CBlock;
            Q9_POISON(reinterpret_cast<char*>(next) + kFirstRecord, kBlockSize - kFirstRecord);
        }
        if (m_filling)
            Release(m_filling);
        m_filling = next;
        m_used = kFirstRecord;
    }

    CBlock* m_filling = nullptr;
    size_t m_used = 0;
    CBlock* m_kept = nullptr;
    size_t m_keptCount = 0;
};

void CThreadBlocks::Release(CBlock* block)
{
    const size_t before = block->users.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 2 && t_blocks)
        t_blocks->NoteEmptied(block);
    if (before != 1)
        return;
    Q9_POISON(reinterpret_cast<char*>(block) + kFirstRecord, kBlockSize - kFirstRecord);
    if (!t_blocks || !t_blocks->Keep(block))
        DeleteBlock(block);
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
    if (size > static_cast<size_t>(-1) - kHeaderSize)
        throw std::bad_alloc();
    char* const at = static_cast<char*>(::operator new(kHeaderSize + size));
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
        ::operator delete(at);
        return;
    }
    Q9_POISON(at, kHeaderSize + header.size);
    CThreadBlocks::Release(header.block);
}

size_t VeyModelMemory::GetKeptBytes()
{
    const CThreadBlocks* blocks = ThreadBlocks();
    return blocks ? blocks->GetKeptBytes() : 0;
}
