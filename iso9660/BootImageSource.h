#pragma once
#include <cstdint>

#include "iso9660/cIso9660.h"

namespace iso9660 {

// What the source image's boot catalog said about its boot image, read before the
// rewrite changes anything.
struct sBootSource {
    uint8_t mediaType = 0;      // 0 no emulation, 1 to 3 diskettes, 4 hard disk
    uint16_t sectorCount = 0;   // 512-byte units loaded at boot
};

// Reads the source catalog's initial entry and makes sure a detached boot image
// (one in no directory) is placed whole: the catalog's load count covers only what
// the firmware loads, not the whole file. An emulated diskette takes the diskette's
// size; a no-emulation image that carries a boot-information table naming its own
// sector takes the file length recorded there (isolinux loads the rest itself). The
// catalog's own count is kept as the image's boot load size. False when the
// catalog can't be read.
bool ReadBootSource(IsoImage& image, sBootSource& source);

}  // namespace iso9660
