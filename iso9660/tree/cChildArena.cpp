#include "iso9660/tree/cChildArena.h"

#include "platform/LargeMemory.h"

namespace iso9660 {

namespace {
// Blocks start at one huge page and double up to 32 MiB, so that a small image costs
// little and a tree of a million nodes only a few blocks.
constexpr size_t kFirstBlock = 2u << 20;
constexpr size_t kLargestBlock = 32u << 20;
}  // namespace

cChildArena::~cChildArena() {
    for (const sBlock& block : m_blocks) platform::UnmapLargeMemory(block.at, block.bytes);
}

IsoNode* cChildArena::Allocate(size_t count) {
    if (count == 0 || count > SIZE_MAX / sizeof(IsoNode)) return nullptr;
    const size_t bytes = count * sizeof(IsoNode);
    if (m_blocks.empty() || m_blocks.back().bytes - m_used < bytes) {
        size_t size = m_blocks.empty() ? kFirstBlock : m_blocks.back().bytes * 2;
        if (size > kLargestBlock) size = kLargestBlock;
        if (size < bytes) size = bytes;
        m_blocks.reserve(m_blocks.size() + 1);
        void* at = platform::MapLargeMemory(size);
        if (!at) return nullptr;
        m_blocks.push_back({at, size});
        m_used = 0;
    }
    auto* nodes = reinterpret_cast<IsoNode*>(static_cast<char*>(m_blocks.back().at) + m_used);
    m_used += bytes;
    return nodes;
}

}  // namespace iso9660
