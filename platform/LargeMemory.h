#pragma once
#include <cstddef>

namespace platform {

// Zero-filled anonymous memory in one mapping, on huge pages where the system allows.
// Filling millions of bytes of small records otherwise costs one page fault per 4 KiB,
// which on virtual machines outweighs the work done in them. Null on failure.
void* MapLargeMemory(size_t bytes);
// Releases what MapLargeMemory gave, with the same byte count.
void UnmapLargeMemory(void* at, size_t bytes);

}  // namespace platform
