#include "platform/LargeMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {
constexpr size_t kHugePage = 2u << 20;

// The length actually kept: whole huge pages, so that both ends of the mapping lie on
// page boundaries and every byte of it can be unmapped again.
size_t KeptLength(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

void* MapLargeMemory(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
    bytes = KeptLength(bytes);
    // Map a huge page more than asked and keep the aligned part, so that the kernel can
    // back it with whole huge pages.
    const size_t mapped = bytes + kHugePage;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    const size_t head = aligned - start;
    const size_t tail = mapped - head - bytes;
    if (head) ::munmap(raw, head);
    if (tail) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    auto* at = reinterpret_cast<void*>(aligned);
    ::madvise(at, bytes, MADV_HUGEPAGE);  // a hint: without it the memory still works
    return at;
}

void UnmapLargeMemory(void* at, size_t bytes) {
    if (at) ::munmap(at, KeptLength(bytes));
}

}  // namespace platform
