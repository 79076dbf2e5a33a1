#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "iso9660/cIso9660.h"

// Every file of the new image gets its sectors from the data start on, and its data is
// put there inside the same image file: a detached boot image first, then the files
// taken over from the image in the order of their old positions, then the files added
// from disk.
namespace iso9660 {

// A stretch of sectors that moves as a whole: the data of one file, or of files whose
// old data overlaps or adjoins (files sharing their data keep sharing it).
struct sDataUnit {
    enum class enSource { kImage, kDisk, kMemory };
    enSource source = enSource::kImage;
    uint64_t oldStart = 0;
    uint64_t count = 0;
    uint64_t newStart = 0;
    const char* sourcePath = nullptr;  // a disk unit's file (pooled)
    uint32_t bytes = 0;                // a disk unit's length
};

// Where everything goes; made and checked before any byte moves.
struct sDataPlan {
    std::vector<sDataUnit> imageUnits;  // in the order of their old places
    size_t upward = 0;                  // the first units, which move towards the end
    std::vector<sDataUnit> diskUnits;
    bool hasBoot = false;  // a detached boot image, held in bootData
    sDataUnit bootUnit;
    std::vector<std::byte> bootData;
    uint32_t endSector = 0;  // the first sector after the last file's data
};

// Gives every file its new sectors from dataStart on: each file node's Extent becomes
// its place in the new image (NewExtent too), and plan holds what must move. Reads
// the detached boot image into the plan, since the moves may cover its old place.
// Writes nothing. False, with failure saying why, when the data can't be placed: data
// outside the image, a disk file that is gone or shorter than when it was added, more
// than 2^32 sectors, or memory runs out.
bool PlanFileData(IsoImage& image, uint32_t dataStart, sDataPlan& plan, enWriteFailure& failure);

// Carries the plan out: moves the image's data, copies the disk files in and writes
// the boot image. Reports progress up to 97. movedSectors counts the sectors of image
// data that changed place. False when a read or a write fails; the image is then no
// longer usable.
bool MoveFileData(const platform::cFd& file, const sDataPlan& plan,
                  const std::function<void(int)>& progress, uint64_t& movedSectors);

// Both at once, for a caller with nothing else to check in between.
bool PlaceFileData(IsoImage& image, uint32_t dataStart, const std::function<void(int)>& progress,
                   uint32_t& endSector, uint64_t& movedSectors);

}  // namespace iso9660
