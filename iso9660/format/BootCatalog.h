#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "iso9660/format/VolumeDescriptors.h"

namespace iso9660 {

// El Torito media type of a boot image by its size: the three diskette sizes
// emulate a diskette, anything else boots without emulation.
uint8_t BootMediaType(uint32_t bootBytes);

// The initial entry's count of 512-byte units: whole 2048-byte sectors, kept to 16 bits.
uint16_t BootSectorCount(uint32_t bootBytes);

// A catalog of a validation entry for 80x86 and one bootable initial entry.
bool EncodeBootCatalog(std::span<std::byte, kSectorSize> sector, uint8_t mediaType,
                       uint16_t sectorCount, uint32_t loadSector);

// Byte offset, inside the boot image, of the boot-information table's field that
// holds the boot file's own sector.
inline constexpr uint64_t kBootInfoFileSectorOffset = 12;

}  // namespace iso9660
