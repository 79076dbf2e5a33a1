#pragma once
#include <cstdint>
#include <functional>

#include "iso9660/cIso9660.h"

namespace iso9660 {

// Gives every file of the image its sectors from dataStart on and puts its data
// there, inside the same image file: a detached boot image first, then the files
// taken over from the image in the order of their old positions, then the files
// added from disk. Each file's Extent becomes its new sector.
//
// Nothing is written before the whole plan is made and checked, and the detached
// boot image is read into memory before the first move, so that no move can
// overwrite it. Reports progress up to 97 through progress. False when the plan is
// impossible (data outside the image, more than 2^32 sectors), a disk file can't be
// read in full, or any read or write of the image fails. movedSectors counts the
// sectors of image data that changed place.
bool PlaceFileData(IsoImage& image, uint32_t dataStart, const std::function<void(int)>& progress,
                   uint32_t& endSector, uint64_t& movedSectors);

}  // namespace iso9660
