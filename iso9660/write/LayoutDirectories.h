#pragma once
#include <cstdint>
#include <vector>

#include "iso9660/cIso9660.h"
#include "iso9660/format/Names.h"

// The directories of one hierarchy, as they lie one after the other in the image: a
// directory, then the subtree of its first child directory, then of the next. A record
// never crosses a sector boundary.
namespace iso9660 {

// The sectors that all directories of the hierarchy take, with the children in the
// tree's current order. False when a directory or the total can't be addressed.
bool MeasureDirectories(const IsoNode& root, enHierarchy hierarchy, uint64_t& sectors);

// Places the directories from firstSector on, giving each directory its Extent and
// Size, and encodes them into area (every sector of them, gaps zero-filled). The
// records of files carry the files' Extent as it stands. parent of the root: zero
// extent and length and imageTime. False when something can't be addressed or
// memory runs out.
bool LayoutDirectories(IsoNode& root, enHierarchy hierarchy, uint32_t firstSector,
                       int64_t imageTime, std::vector<std::byte>& area);

}  // namespace iso9660
