#pragma once
// Memory for the records a model holds by the ten thousand (leaves, value lists, bytes): taken
// one after another from blocks of 64 KiB instead of one heap allocation each. A block is given
// back once the last record in it is freed (a thread takes the records it frees off their block's
// count a run at a time: a run ends with its next free from another block, GetKeptBytes or the
// thread's end), and is kept for the next model, whose records then land in memory that is
// already mapped. A whole instrument is built in one pass and cleared in one pass, so a block
// rarely holds records of two models.
//
// Any thread may allocate and free; each thread fills blocks of its own, and a record may be freed
// on another thread than the one that made it.
#include <cstddef>
#include <new>

namespace VeyModelMemory
{
// `size` bytes aligned for any type; throws std::bad_alloc as operator new does.
void* Allocate(size_t size);
// Frees what Allocate returned (null is ignored).
void Free(void* p) noexcept;
// Bytes of the blocks that hold no record and are kept for the next model, on this thread.
size_t GetKeptBytes();
}
