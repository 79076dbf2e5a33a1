/*
 * Reads the boot catalog's media type and sector count, checks whether the boot file opens with an
 * info table, and, for a boot image outside the tree, stretches its node's size to the whole
 * length that the media type or the table gives.
 */
#include "iso9660/BootImageSource.h"

#include <array>

#include "iso9660/ImageFileIo.h"

namespace iso9660 {

namespace {

// Little-endian 32-bit value at byte at; at + 3 must lie inside the sector.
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
uint32_t WholeLength(const sBootSource& source, uint32_t tableLength) {
    // A diskette media type fixes the length on its own, ahead of any table.
    if (uint32_t diskette = DisketteBytes(source.mediaType)) return diskette;
    return source.hasInfoTable ? tableLength : 0;
}

}  // namespace

bool ReadBootSource(IsoImage& image, sBootSource& source) {
    std::array<std::byte, kIsoSectorSize> catalog{};
    if (!ReadExactly(image.File, SectorOffset(image.BootCatalogSector), catalog)) return false;
    source.mediaType = static_cast<uint8_t>(catalog[33]);
    source.sectorCount = static_cast<uint16_t>(static_cast<uint32_t>(catalog[38]) |
                                               static_cast<uint32_t>(catalog[39]) << 8);
    IsoNode* boot = image.BootNode;
    if (!boot) return true;
    // The table: the primary descriptor's sector, the file's own sector, its length.
    std::array<std::byte, kIsoSectorSize> first{};
    uint32_t tableLength = 0;
    // The first sector is read only for media type 0, at least 64 bytes and an extent inside the
    // image; the table counts only when its word at byte 8 names the primary descriptor's sector.
    if (source.mediaType == 0 && boot->Size >= 64 && boot->Extent < image.ImageSectors &&
        ReadExactly(image.File, SectorOffset(boot->Extent), first) && Le32(first, 8) == image.PrimarySector) {
        source.hasInfoTable = true;
        tableLength = Le32(first, 16);
    }
    if (boot->Name) return true;  // a file of the tree is placed whole anyway
    const uint32_t length = WholeLength(source, tableLength);
    // The size only grows, and only when SectorsFor(length) sectors from Extent still end inside
    // the image.
    if (length > boot->Size && boot->Extent + SectorsFor(length) <= image.ImageSectors) {
        // The first stretch keeps the node's earlier size here; a value already set stays.
        if (image.BootLoadSize == 0) image.BootLoadSize = boot->Size;
        boot->Size = length;
    }
    return true;
}

}  // namespace iso9660
