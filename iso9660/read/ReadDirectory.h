#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "iso9660/cIso9660.h"
#include "iso9660/format/Dates.h"
#include "iso9660/format/Names.h"
#include "iso9660/tree/cChildArena.h"

namespace iso9660 {

// Limits that keep a hostile image from exhausting the stack or memory. Real discs stay
// far below them: ISO 9660 allows a depth of 8, and a directory of 100,000 entries
// takes about 5 MiB.
inline constexpr unsigned kMaxTreeDepth = 256;
inline constexpr uint64_t kMaxDirectoryBytes = 64ull << 20;
inline constexpr size_t kMaxTreeNodes = 4u << 20;

// State of one reading of a hierarchy.
struct sTreeReader {
    const platform::cFd& file;
    cChildArena& arena;
    NamePool& names;
    uint64_t fileBytes;
    enHierarchy hierarchy;
    cRecordClock clock;
    std::unordered_set<uint32_t> directoriesRead;  // extents already read as a directory
    std::vector<uint32_t> ancestors;               // extents from the root down to here
    std::vector<IsoNode> records;                  // scratch for one directory's records
    std::vector<std::string_view> recordNames;     // their names
    std::unique_ptr<std::byte[]> data;             // scratch for one directory's bytes
    size_t dataCapacity = 0;
    size_t dataLength = 0;
    size_t nodeCount = 0;
    uint32_t damage = 0;  // kDamage... bits of what was passed over
};

// Reads dir's directory into its children, sorts them in the name order and reads every
// child directory the same way, depth first. Damage only costs entries: a directory that
// can't be read, lies past the end of the file or points back at an ancestor yields
// fewer or no children.
void ReadDirectoryTree(sTreeReader& reader, IsoNode& dir, unsigned depth);

}  // namespace iso9660
