#include "librarian/app/AllocatorSettings.h"

#include <malloc.h>

void ApplyLibrarianAllocatorSettings()
{
    // The largest threshold the allocator takes: a library of tens of thousands of patches is read
    // into one block below it. What is freed is kept up to the same size for the next open.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}
