#include "iso9660/BootImageSource.h"

#include <array>

#include "iso9660/ImageFileIo.h"

namespace iso9660 {

namespace {

uint32_t Le32(const std::array<std::byte, kIsoSectorSize>& s, size_t at) {
    return static_cast<uint32_t>(s[at]) | static_cast<uint32_t>(s[at + 1]) << 8 |
           static_cast<uint32_t>(s[at + 2]) << 16 | static_cast<uint32_t>(s[at + 3]) << 24;
}

uint32_t DisketteBytes(uint8_t mediaType) {
    switch (mediaType) {
        case 1: return 1228800;
        case 2: return 1474560;
        case 3: return 2949120;
        default: return 0;
    }
}

// The whole length of a detached boot image, or 0 when nothing tells it.
uint32_t WholeLength(const IsoImage& image, const IsoNode& boot, uint8_t mediaType) {
    if (uint32_t diskette = DisketteBytes(mediaType)) return diskette;
    if (mediaType != 0) return 0;
    std::array<std::byte, kIsoSectorSize> first{};
    if (!ReadExactly(image.File, SectorOffset(boot.Extent), first)) return 0;
    // A boot-information table: the primary descriptor's sector, the file's own
    // sector, then its length. Both sectors must match for the length to be trusted.
    if (Le32(first, 8) != image.PrimarySector || Le32(first, 12) != boot.Extent) return 0;
    return Le32(first, 16);
}

}  // namespace

bool ReadBootSource(IsoImage& image, sBootSource& source) {
    std::array<std::byte, kIsoSectorSize> catalog{};
    if (!ReadExactly(image.File, SectorOffset(image.BootCatalogSector), catalog)) return false;
    source.mediaType = static_cast<uint8_t>(catalog[33]);
    source.sectorCount = static_cast<uint16_t>(static_cast<uint32_t>(catalog[38]) |
                                               static_cast<uint32_t>(catalog[39]) << 8);
    IsoNode* boot = image.BootNode;
    if (!boot || boot->Name) return true;  // a file of the tree is placed whole anyway
    const uint32_t length = WholeLength(image, *boot, source.mediaType);
    if (length > boot->Size && boot->Extent + SectorsFor(length) <= image.ImageSectors) {
        if (image.BootLoadSize == 0) image.BootLoadSize = boot->Size;
        boot->Size = length;
    }
    return true;
}

}  // namespace iso9660
