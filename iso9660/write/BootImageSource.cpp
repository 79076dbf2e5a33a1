#include "iso9660/write/BootImageSource.h"

#include <algorithm>
#include <array>

#include "iso9660/format/ElTorito.h"
#include "iso9660/format/Sector.h"

namespace iso9660 {

namespace {

uint32_t Le32(const std::array<std::byte, kSectorSize>& s, size_t at) {
    return static_cast<uint32_t>(s[at]) | static_cast<uint32_t>(s[at + 1]) << 8 |
           static_cast<uint32_t>(s[at + 2]) << 16 | static_cast<uint32_t>(s[at + 3]) << 24;
}

uint32_t DisketteBytes(uint8_t mediaType) {
    switch (mediaType) {
        case 1:
            return 1228800;
        case 2:
            return 1474560;
        case 3:
            return 2949120;
        default:
            return 0;
    }
}

// An emulated hard disk ends where its last partition ends, by its master boot record.
uint64_t DiskBytes(const std::array<std::byte, kSectorSize>& mbr) {
    if (mbr[510] != std::byte{0x55} || mbr[511] != std::byte{0xAA}) return 0;
    uint64_t end = 0;
    for (size_t entry = 446; entry < 510; entry += 16)
        end = std::max(end, uint64_t{Le32(mbr, entry + 8)} + Le32(mbr, entry + 12));
    return end * 512;
}

// The whole length of a detached boot image, or 0 when nothing tells it.
uint64_t WholeLength(const sBootSource& source, const std::array<std::byte, kSectorSize>& first,
                     bool haveFirst) {
    if (uint32_t diskette = DisketteBytes(source.mediaType)) return diskette;
    if (source.mediaType == 4 && haveFirst) return DiskBytes(first);
    return source.hasInfoTable ? Le32(first, 16) : 0;
}

}  // namespace

bool ReadBootSource(IsoImage& image, sBootSource& source) {
    std::array<std::byte, kSectorSize> catalog{};
    sBootCatalog entry;
    if (!ReadExactly(image.File, SectorOffset(image.BootCatalogSector), catalog)) return false;
    DecodeBootCatalog(catalog, entry);  // its form was checked when the image was opened
    source.mediaType = entry.mediaType;
    source.sectorCount = entry.sectorCount;
    IsoNode* boot = image.BootNode;
    if (!boot) return true;
    std::array<std::byte, kSectorSize> first{};
    const bool haveFirst = boot->Extent < image.ImageSectors &&
                           ReadExactly(image.File, SectorOffset(boot->Extent), first);
    // The table: the primary descriptor's sector, the file's own sector, its length.
    source.hasInfoTable = haveFirst && source.mediaType == 0 && boot->Size >= 64 &&
                          Le32(first, 8) == image.PrimarySector;
    if (boot->Name) return true;  // a file of the tree is placed whole anyway
    const uint64_t length = WholeLength(source, first, haveFirst);
    if (length > boot->Size && length <= UINT32_MAX &&
        boot->Extent + SectorsFor(length) <= image.ImageSectors) {
        if (image.BootLoadSize == 0) image.BootLoadSize = boot->Size;
        boot->Size = static_cast<uint32_t>(length);
    }
    return true;
}

}  // namespace iso9660
