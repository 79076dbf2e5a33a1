#pragma once
#include <cstdint>

#include "iso9660/cIso9660.h"

namespace iso9660 {

// What the source image's boot catalog said about its boot image, read before the
// rewrite changes anything.
struct sBootSource {
    uint8_t mediaType = 0;      // 0 no emulation, 1 to 3 diskettes, 4 hard disk
    uint16_t sectorCount = 0;   // 512-byte units loaded at boot
    bool hasInfoTable = false;  // a no-emulation image that carries a boot-information table
};

// Reads the source catalog's initial entry and the boot image's first sector, before
// the rewrite moves anything.
//
// A boot-information table is recognised by the primary descriptor's sector in its
// first field; only such an image may have its table patched, since the same bytes
// of a diskette hold its BPB and those of other loaders hold code.
//
// A detached boot image (one in no directory) is made to be placed whole: the
// catalog's load count covers only what the firmware loads, not the whole file. An
// emulated diskette takes the diskette's size, an emulated hard disk the end of its
// last partition; a no-emulation image with a table takes the file length recorded
// there (isolinux loads the rest itself). The
// catalog's own count is kept as the image's boot load size. False when the catalog
// can't be read.
bool ReadBootSource(IsoImage& image, sBootSource& source);

}  // namespace iso9660
