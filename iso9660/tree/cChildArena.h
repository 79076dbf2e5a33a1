#pragma once
#include <cstddef>
#include <vector>

#include "iso9660/cIso9660.h"

namespace iso9660 {

// The children arrays of a tree as read, carved from a few large blocks instead of one
// allocation per directory. An array taken from here has ChildCapacity 0: it is not
// freed on its own, and the first insertion into it moves the children to an array of
// their own. The blocks go when the image state goes.
class cChildArena {
public:
    cChildArena() = default;
    ~cChildArena();
    cChildArena(const cChildArena&) = delete;
    cChildArena& operator=(const cChildArena&) = delete;

    // Room for count nodes, or null when memory runs out.
    IsoNode* Allocate(size_t count);

private:
    struct sBlock {
        void* at;
        size_t bytes;
    };
    std::vector<sBlock> m_blocks;
    size_t m_used = 0;  // bytes used of the last block
};

}  // namespace iso9660
