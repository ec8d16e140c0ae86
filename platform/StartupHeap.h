#pragma once
// The heap a program's start is about to fill, made present in one call to the system.
//
// A start builds most of what it shows in memory it asks for a little at a time, and the system
// hands each new page over on its first touch, one fault per page. Where a fault is dear (under
// some virtual machines it costs ten times what filling the same page in bulk does), the
// megabytes a start touches are a good part of its time. Asking for them as one block, having the
// system fill the block's pages in one call and giving the block back to the heap leaves those
// pages ready for whatever the start allocates next.
#include <cstddef>

// Grows the heap by `bytes`, filled in one call, and keeps them in it; past the first 2 MiB boundary
// the heap is filled in huge pages where the system gives them, the bytes after the last whole
// huge page in small pages. The
// allocator must hand out a block of `bytes` + 2 MiB from its heap and keep that much when it is
// freed (its mapping and trim thresholds above that); otherwise, or where the system cannot fill
// pages in bulk, nothing is filled and the call only costs the allocation. Pages filled but never
// used are memory the program holds for nothing, so `bytes` is what a start is known to use.
void PrefillHeap(std::size_t bytes);
