/*
 * Builds the sectors of the volume descriptor set: primary or Joliet volume descriptors, the El
 * Torito boot record and the terminator. Each encoder wraps its sector in a cByteWriter, lets
 * Header zero the whole sector and write type, "CD001" and version 1, then writes its fields at
 * fixed byte offsets. Every chain of && stops at the first write that fails and returns false.
 */
#include "iso9660/format/VolumeDescriptors.h"

#include "common/cByteWriter.h"
#include "iso9660/format/BothEndian.h"
#include "iso9660/format/DirectoryRecord.h"
#include "iso9660/format/DiscDates.h"
#include "iso9660/format/TextField.h"

namespace iso9660 {

namespace {

bool Header(cByteWriter& out, uint8_t type) {
    return out.Fill(0, out.Size(), 0) && out.U8(0, type) && out.Text(1, "CD001") && out.U8(6, 1);
}

}  // namespace

bool EncodeVolumeDescriptor(std::span<std::byte, kSectorSize> sector, const sVolumeFields& volume,
                            enVolumeKind kind, int64_t imageTime) {
    cByteWriter out(sector);
    const bool joliet = kind == enVolumeKind::kJoliet;
    // Picks the field writer once by kind, so each identifier below is written the same way for
    // either descriptor.
    auto text = [&](size_t offset, size_t size, std::string_view value) {
        return joliet ? WriteJolietTextField(out, offset, size, value)
                      : WritePrimaryTextField(out, offset, size, value);
    };
    const sRecordFields root{volume.rootExtent, volume.rootBytes, volume.rootTime, true,
                             kSelfIdentifier};
    // Type 2 marks a supplementary descriptor, type 1 a primary one.
    if (!Header(out, joliet ? 2 : 1)) return false;
    // UCS-2 level 2 escape sequence: the mark of a Joliet descriptor.
    if (joliet && !(out.U8(88, 0x25) && out.U8(89, 0x2F) && out.U8(90, 0x43))) return false;
    // Numbers go both-endian, except the two path table locations: little-endian for type L,
    // big-endian for type M. Set size and sequence number are 1, and the block size is
    // kSectorSize. The three 37-byte fields get empty text, so they are padding only. Creation and
    // modification dates take imageTime; expiration and effective dates get 0.
    return text(8, 32, volume.systemId) && text(40, 32, volume.volumeId) &&
           U32Both(out, 80, volume.spaceSectors) && U16Both(out, 120, 1) && U16Both(out, 124, 1) &&
           U16Both(out, 128, kSectorSize) && U32Both(out, 132, volume.pathTableBytes) &&
           out.U32Le(140, volume.typeLSector) && out.U32Be(148, volume.typeMSector) &&
           WriteDirectoryRecord(out, 156, root) && text(190, 128, volume.volumeSetId) &&
           text(318, 128, volume.publisherId) && text(446, 128, volume.preparerId) &&
           text(574, 128, volume.applicationId) && text(702, 37, {}) && text(739, 37, {}) &&
           text(776, 37, {}) && WriteDescriptorDate(out, 813, imageTime) &&
           WriteDescriptorDate(out, 830, imageTime) && WriteDescriptorDate(out, 847, 0) &&
           WriteDescriptorDate(out, 864, 0) && out.U8(881, 1);
}

bool EncodeBootRecord(std::span<std::byte, kSectorSize> sector, uint32_t catalogSector) {
    cByteWriter out(sector);
    // The boot catalog's sector is stored little-endian at offset 71.
    return Header(out, 0) && out.Text(7, "EL TORITO SPECIFICATION") && out.U32Le(71, catalogSector);
}

bool EncodeTerminator(std::span<std::byte, kSectorSize> sector) {
    cByteWriter out(sector);
    // A terminator is the header alone, with type 255 and zeros after it.
    return Header(out, 255);
}

}  // namespace iso9660
