/*
 * Sets both malloc thresholds to 16 MiB (16 << 20 = 16777216 bytes).
 */
#include "editor/AllocatorSettings.h"

#include <malloc.h>

void ApplyEditorAllocatorSettings()
{
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    // Free memory at the heap's top goes back to the system only once it exceeds 16 MiB.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
}
