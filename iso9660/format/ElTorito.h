#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "iso9660/format/VolumeDescriptor.h"

// The El Torito boot record (a descriptor of the set) and the boot catalog it points at.
// The catalog form accepted and written is one validation entry for 80x86 with no
// identification string, and one initial entry.
namespace iso9660 {

// What the catalog's initial entry says about the boot image.
struct sBootCatalog {
    uint8_t mediaType = 0;     // 0 no emulation, 1 to 3 diskettes, 4 hard disk
    uint16_t sectorCount = 0;  // 512-byte units loaded at boot
    uint32_t loadSector = 0;   // where the boot image starts
};

// Decoding.
// The catalog's sector, from a boot record descriptor.
uint32_t DecodeBootRecord(tSectorView sector);
// Fills catalog from the initial entry; false when the validation entry does not end in
// the bytes AA 55 55 AA (a checksum of 55 AA: no identification string, platform 80x86).
bool DecodeBootCatalog(tSectorView sector, sBootCatalog& catalog);

// Encoding.
bool EncodeBootRecord(tSectorSpan sector, uint32_t catalogSector);
// A catalog of a validation entry for 80x86 and one bootable initial entry.
bool EncodeBootCatalog(tSectorSpan sector, uint8_t mediaType, uint16_t sectorCount,
                       uint32_t loadSector);

// El Torito media type of a boot image by its size: the three diskette sizes
// emulate a diskette, anything else boots without emulation.
uint8_t BootMediaType(uint32_t bootBytes);

// The initial entry's count of 512-byte units: whole 2048-byte sectors, kept to 16 bits.
uint16_t BootSectorCount(uint32_t bootBytes);

// Byte offset, inside the boot image, of the boot-information table's field that
// holds the boot file's own sector.
inline constexpr uint64_t kBootInfoFileSectorOffset = 12;

}  // namespace iso9660
