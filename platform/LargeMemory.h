#pragma once
#include <cstddef>
#include <span>

namespace platform {

// Zero-filled anonymous memory in one mapping, on huge pages where the system allows.
// Filling millions of bytes of small records otherwise costs one page fault per 4 KiB,
// which on virtual machines outweighs the work done in them. Null on failure.
void* MapLargeMemory(size_t bytes);
// Releases what MapLargeMemory gave, with the same byte count.
void UnmapLargeMemory(void* at, size_t bytes);

// A buffer of MapLargeMemory, released with the object. Empty (size 0) when the memory
// could not be had.
class cLargeBuffer {
public:
    explicit cLargeBuffer(size_t bytes)
        : m_at(static_cast<std::byte*>(MapLargeMemory(bytes))), m_size(m_at ? bytes : 0) {}
    ~cLargeBuffer() { UnmapLargeMemory(m_at, m_size); }
    cLargeBuffer(const cLargeBuffer&) = delete;
    cLargeBuffer& operator=(const cLargeBuffer&) = delete;

    std::span<std::byte> Bytes() const { return {m_at, m_size}; }

private:
    std::byte* m_at;
    size_t m_size;
};

}  // namespace platform
