/*
 * Walks the volume descriptors from sector 16 until a terminator, filling in the image's primary
 * and Joliet volume info and its boot fields. Each sector must carry the CD001 identifier and
 * version 1, and any unreadable or malformed descriptor fails the whole scan. ReadVolume decodes a
 * descriptor's text fields in the matching name form and parses its embedded root record. A boot
 * record adds a boot node taken from the catalog.
 */
#include <array>
#include <cstdlib>
#include <cstring>

#include "common/cByteReader.h"
#include "iso9660/cIso9660.h"
#include "iso9660/format/ParseRecord.h"

namespace {

constexpr uint32_t kFirstDescriptor = 16;
// With fewer than 24 sectors the loop stops at ImageSectors instead; with 16 or fewer nothing is
// read and the scan fails.
constexpr uint32_t kDescriptorEnd = 24;  // the scan looks at no more than eight sectors

constexpr uint8_t kTypeBoot = 0;
constexpr uint8_t kTypePrimary = 1;
constexpr uint8_t kTypeSupplementary = 2;
constexpr uint8_t kTypeTerminator = 255;

constexpr size_t kRootRecordOffset = 156;
constexpr size_t kRootRecordLength = 34;

using tSector = std::array<uint8_t, kIsoSectorSize>;

bool ReadSector(const platform::cFd& file, uint32_t sector, tSector& out) {
    uint32_t error = 0;
    // True only when the whole sector arrived; a short read near the end of the file counts as a
    // failure, and the error code is dropped.
    return platform::ReadAt(file, uint64_t{sector} * kIsoSectorSize,
                            std::as_writable_bytes(std::span(out)), error) == out.size();
}

bool ReadVolume(const tSector& sector, enNameForm form, IsoVolumeInfo& volume) {
    const cByteReader in{std::span<const uint8_t>(sector)};
    uint16_t blockSize = 0;
    if (!in.U16Le(128, blockSize) || blockSize != kIsoSectorSize) return false;
    struct sField {
        size_t offset, length;
        const char** target;
    };
    const sField fields[] = {
        {8, 32, &volume.SystemId},       {40, 32, &volume.VolumeId},
        {190, 128, &volume.VolumeSetId}, {318, 128, &volume.PublisherId},
        {446, 128, &volume.PreparerId},  {574, 128, &volume.ApplicationId},
    };
    for (const sField& field : fields) {
        std::span<const uint8_t> bytes;
        if (!in.Bytes(field.offset, field.length, bytes)) return false;
        *field.target = ConvertName(bytes, form);
        if (!*field.target) return false;
    }
    volume.RootRecord = IsoNode{};
    // The first byte of the root record is its length, and one longer than the 34 bytes taken here
    // is refused; RootRecord was cleared just before, so an earlier descriptor's root does not
    // linger.
    if (sector[kRootRecordOffset] > kRootRecordLength) return false;
    cByteReader root;
    cRecordClock clock;
    return in.Sub(kRootRecordOffset, kRootRecordLength, root) &&
           ParseRecord(root, form, clock, volume.RootRecord);
}

}  // namespace

bool cIso9660::ScanDescriptors(IsoImage& image) {
    const uint32_t end = image.ImageSectors < kDescriptorEnd ? image.ImageSectors : kDescriptorEnd;
    bool sawPrimary = false;
    tSector sector{};
    for (uint32_t n = kFirstDescriptor; n < end; ++n) {
        if (!ReadSector(image.File, n, sector)) return false;
        if (std::memcmp(&sector[1], "CD001", 5) != 0 || sector[6] != 1) return false;
        switch (sector[0]) {
            case kTypeTerminator:
                // Succeeds only if a primary descriptor came first; a later primary overwrites the
                // earlier one's fields and sector.
                return sawPrimary;
            case kTypePrimary:
                if (!ReadVolume(sector, enNameForm::kPrimary, image.PrimaryVolume)) return false;
                image.PrimarySector = n;
                sawPrimary = true;
                break;
            case kTypeSupplementary:
                if (!ReadVolume(sector, enNameForm::kJoliet, image.JolietVolume)) return false;
                image.JolietSector = n;
                image.Flags |= IsoImage::hasJoliet;
                break;
            case kTypeBoot: {
                const cByteReader in{std::span<const uint8_t>(sector)};
                uint32_t catalogSector = 0;
                in.U32Le(71, catalogSector);
                tSector catalog{};
                if (catalogSector >= image.ImageSectors ||
                    !ReadSector(image.File, catalogSector, catalog))
                    return false;
                static constexpr uint8_t kValidationKey[4] = {0xAA, 0x55, 0x55, 0xAA};
                if (std::memcmp(&catalog[28], kValidationKey, 4) != 0) return false;
                // An existing boot node is reused, and only its extent and size are overwritten.
                if (!image.BootNode) {
                    image.BootNode = static_cast<IsoNode*>(std::calloc(1, sizeof(IsoNode)));
                    if (!image.BootNode) return false;
                }
                const cByteReader entry{std::span<const uint8_t>(catalog)};
                uint16_t count = 0;
                uint32_t loadSector = 0;
                entry.U16Le(38, count);
                entry.U32Le(40, loadSector);
                image.BootNode->Extent = loadSector;
                // The count is in 512-byte units: a count of 4 gives a 2048-byte boot node.
                image.BootNode->Size = uint32_t{count} * 512;
                image.BootCatalogSector = catalogSector;
                image.Flags |= IsoImage::hasBootRecord;
                break;
            }
            default:
                break;
        }
    }
    return false;  // the sectors ran out before a terminator
}
