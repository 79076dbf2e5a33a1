/*
 * Numbers a hierarchy's directories breadth first and builds its path tables. Walk serves both
 * jobs: with no table it only measures, and otherwise it appends each record as it goes.
 * SizePathTable walks once. EncodePathTables walks again for the little-endian table and then for
 * the big-endian one, and each walk assigns the same numbers. Each record's parent number is taken
 * from DirectoryNumber values that the walk itself set.
 */
#include "iso9660/write/PathTables.h"

#include <deque>
#include <string>
#include <vector>

#include "common/cByteWriter.h"
#include "iso9660/format/DirectoryRecord.h"
#include "iso9660/format/PathTableRecord.h"
#include "iso9660/format/Sector.h"

namespace iso9660 {

namespace {

// Parent numbers are written in 16 bits, so at most 65535 directories can be numbered.
constexpr uint32_t kMaxDirectories = 0xFFFF;

std::string IdentifierOf(const IsoNode& dir, enHierarchy hierarchy) {
    return MakeIdentifier(hierarchy, dir.Name ? dir.Name : "");
}

// The breadth-first walk: every directory gets its number, and, when table is given,
// its record. Children come in array order, so numbers follow the sorted order.
bool Walk(IsoNode& root, enHierarchy hierarchy, std::vector<std::byte>* table, bool bigEndian,
          uint32_t& tableBytes) {
    uint64_t bytes = 0;
    uint32_t counter = 1;
    // The table grows to the record's exact end, and the record is then encoded at the old end.
    auto emit = [&](IsoNode& dir, std::string_view id, uint16_t parentNumber) {
        if (counter > kMaxDirectories) return false;
        dir.DirectoryNumber = counter++;
        const size_t length = PathTableRecordLength(id.size());
        if (table) {
            table->resize(static_cast<size_t>(bytes + length));
            cByteWriter out(*table);
            if (!EncodePathTableRecord(out, static_cast<size_t>(bytes), dir.Extent, parentNumber,
                                       id, bigEndian))
                return false;
        }
        bytes += length;
        // A table of 4 GiB or more cannot be recorded, so the walk fails.
        return bytes <= UINT32_MAX;
    };
    // The root is number 1 and is its own parent.
    if (!emit(root, kSelfIdentifier, 1)) return false;
    std::deque<IsoNode*> queue{&root};
    while (!queue.empty()) {
        IsoNode* node = queue.front();
        queue.pop_front();
        if (!node->IsDirectory()) continue;
        for (uint32_t i = 0; i < node->ChildCount; ++i) {
            IsoNode& child = node->Children[i];
            if (!child.IsDirectory()) continue;
            if (!emit(child, IdentifierOf(child, hierarchy),
                      static_cast<uint16_t>(node->DirectoryNumber)))
                return false;
            queue.push_back(&child);
        }
    }
    tableBytes = static_cast<uint32_t>(bytes);
    return true;
}

bool EncodeTable(IsoNode& root, enHierarchy hierarchy, bool bigEndian,
                 std::vector<std::byte>& table) {
    table.clear();
    uint32_t bytes = 0;
    if (!Walk(root, hierarchy, &table, bigEndian, bytes)) return false;
    // The table is zero-padded to whole sectors; for example, 100 bytes become 2048.
    table.resize(static_cast<size_t>(SectorsFor(bytes) * kSectorSize));
    return true;
}

}  // namespace

bool SizePathTable(IsoNode& root, enHierarchy hierarchy, uint32_t& tableBytes) {
    return Walk(root, hierarchy, nullptr, false, tableBytes);
}

bool EncodePathTables(IsoNode& root, enHierarchy hierarchy, std::vector<std::byte>& typeL,
                      std::vector<std::byte>& typeM) {
    return EncodeTable(root, hierarchy, false, typeL) && EncodeTable(root, hierarchy, true, typeM);
}

}  // namespace iso9660
