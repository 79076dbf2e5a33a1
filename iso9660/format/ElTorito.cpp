/*
 * Reads and writes the two El Torito structures of a bootable image: the boot record, which is a
 * volume descriptor holding the catalog's sector, and the catalog sector itself. BootMediaType and
 * BootSectorCount turn a boot image's byte size into the values that EncodeBootCatalog takes.
 */
#include "iso9660/format/ElTorito.h"

#include <cstring>

#include "common/cByteWriter.h"

namespace iso9660 {

namespace {

constexpr size_t kRecordCatalogSector = 71;
constexpr size_t kCatalogKey = 28;  // checksum and key bytes of the validation entry
constexpr uint8_t kAcceptedKey[4] = {0xAA, 0x55, 0x55, 0xAA};
constexpr size_t kEntryBootIndicator = 32;
constexpr size_t kEntryMediaType = 33;
constexpr size_t kEntrySectorCount = 38;
constexpr size_t kEntryLoadSector = 40;

}  // namespace

uint32_t DecodeBootRecord(tSectorView sector) {
    uint32_t catalogSector = 0;
    ReaderOf(sector).U32Le(kRecordCatalogSector, catalogSector);
    return catalogSector;
}

bool DecodeBootCatalog(tSectorView sector, sBootCatalog& catalog) {
    const cByteReader in = ReaderOf(sector);
    in.U8(kEntryMediaType, catalog.mediaType);
    in.U16Le(kEntrySectorCount, catalog.sectorCount);
    in.U32Le(kEntryLoadSector, catalog.loadSector);
    // The fields above are filled even when this check fails. A read that falls outside the sector
    // leaves its field as it was.
    return std::memcmp(&sector[kCatalogKey], kAcceptedKey, sizeof kAcceptedKey) == 0;
}

bool EncodeBootRecord(tSectorSpan sector, uint32_t catalogSector) {
    cByteWriter out(sector);
    return EncodeDescriptorHeader(out, kDescriptorBootRecord) &&
           out.Text(7, "EL TORITO SPECIFICATION") && out.U32Le(kRecordCatalogSector, catalogSector);
}

// Zeroing the whole sector first matters: the checksum word is only right when every byte not
// written here is 0.
bool EncodeBootCatalog(tSectorSpan sector, uint8_t mediaType, uint16_t sectorCount,
                       uint32_t loadSector) {
    cByteWriter out(sector);
    // With platform 0 and no identification string the checksum word 0x55AA makes
    // the entry's sixteen words add up to zero.
    return out.Fill(0, out.Size(), 0) && out.U8(0, 1) &&
           out.Bytes(kCatalogKey, std::as_bytes(std::span(kAcceptedKey))) &&
           out.U8(kEntryBootIndicator, 0x88) && out.U8(kEntryMediaType, mediaType) &&
           out.U16Le(kEntrySectorCount, sectorCount) && out.U32Le(kEntryLoadSector, loadSector);
}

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
    const uint64_t sectors = SectorsFor(bootBytes);
    // Each sector is four 512-byte units. For example, 1474560 bytes gives 720 sectors and 2880
    // units. A partial sector counts as a whole one, so 3000 bytes gives 2 sectors and 8 units.
    return static_cast<uint16_t>((sectors * 4) & 0xFFFF);
}

}  // namespace iso9660
