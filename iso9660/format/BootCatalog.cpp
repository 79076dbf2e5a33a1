#include "iso9660/format/BootCatalog.h"

#include "common/cByteWriter.h"

namespace iso9660 {

uint8_t BootMediaType(uint32_t bootBytes) {
    switch (bootBytes) {
        case 1228800:
            return 1;
        case 1474560:
            return 2;
        case 2949120:
            return 3;
        default:
            return 0;
    }
}

uint16_t BootSectorCount(uint32_t bootBytes) {
    const uint64_t sectors = (uint64_t{bootBytes} + kSectorSize - 1) / kSectorSize;
    return static_cast<uint16_t>((sectors * 4) & 0xFFFF);
}

bool EncodeBootCatalog(std::span<std::byte, kSectorSize> sector, uint8_t mediaType,
                       uint16_t sectorCount, uint32_t loadSector) {
    cByteWriter out(sector);
    // With platform 0 and no identification string the checksum word 0x55AA makes
    // the entry's sixteen words add up to zero.
    return out.Fill(0, out.Size(), 0) && out.U8(0, 1) && out.U8(28, 0xAA) && out.U8(29, 0x55) &&
           out.U8(30, 0x55) && out.U8(31, 0xAA) && out.U8(32, 0x88) && out.U8(33, mediaType) &&
           out.U16Le(38, sectorCount) && out.U32Le(40, loadSector);
}

}  // namespace iso9660
