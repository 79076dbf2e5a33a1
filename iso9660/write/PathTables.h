#pragma once
#include <cstdint>

#include "iso9660/cIso9660.h"
#include "iso9660/format/Names.h"
#include "platform/cFd.h"

namespace iso9660 {

// Numbers the hierarchy's directories breadth first (the root is 1) and measures its
// path table. False when the table cannot say it: more directories than a 16-bit
// parent number can name, or a table of 4 GiB or more.
bool SizePathTable(IsoNode& root, enHierarchy hierarchy, uint32_t& tableBytes);

// Writes the type L table (little-endian numbers) from lSector and the type M table
// (big-endian) from mSector, each filled with zeros to the end of its last sector.
// The directories' extents must already be those of this hierarchy.
bool WritePathTables(const platform::cFd& file, IsoNode& root, enHierarchy hierarchy,
                     uint32_t lSector, uint32_t mSector);

}  // namespace iso9660
