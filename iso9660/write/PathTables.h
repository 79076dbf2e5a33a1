#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "iso9660/cIso9660.h"
#include "iso9660/format/Names.h"

namespace iso9660 {

// Numbers the hierarchy's directories breadth first (the root is 1) and measures its
// path table. False when the table cannot say it: more directories than a 16-bit
// parent number can name, or a table of 4 GiB or more.
bool SizePathTable(IsoNode& root, enHierarchy hierarchy, uint32_t& tableBytes);

// Encodes the type L table (little-endian numbers) and the type M table (big-endian),
// each filled with zeros to the end of its last sector. The directories' extents must
// already be those of this hierarchy.
bool EncodePathTables(IsoNode& root, enHierarchy hierarchy, std::vector<std::byte>& typeL,
                      std::vector<std::byte>& typeM);

}  // namespace iso9660
