#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/cByteWriter.h"
#include "iso9660/cIso9660.h"
#include "iso9660/format/Names.h"
#include "iso9660/format/Sector.h"

// The volume descriptor set: primary and supplementary (Joliet) descriptors and the
// terminator, one sector each from sector 16 on. The El Torito boot record, a
// descriptor of this set too, is in ElTorito.h with the catalog it points at.
namespace iso9660 {

inline constexpr uint32_t kFirstDescriptorSector = 16;

inline constexpr uint8_t kDescriptorBootRecord = 0;
inline constexpr uint8_t kDescriptorPrimary = 1;
inline constexpr uint8_t kDescriptorSupplementary = 2;
inline constexpr uint8_t kDescriptorTerminator = 255;

// Offsets of the fields that both descriptors share.
inline constexpr size_t kDescriptorType = 0;
inline constexpr size_t kDescriptorBlockSize = 128;
inline constexpr size_t kDescriptorRootRecord = 156;

using tSectorView = std::span<const std::byte, kSectorSize>;
using tSectorSpan = std::span<std::byte, kSectorSize>;

// Decoding.
// True when the sector is a descriptor of the set ("CD001", version 1); type gets its type.
bool DecodeDescriptorHeader(tSectorView sector, uint8_t& type);

// Reads a primary or supplementary descriptor's six identifiers and root record into
// volume. False when its logical block size is not 2048, its root record is longer
// than 34 bytes, or memory runs out.
bool DecodeVolumeDescriptor(tSectorView sector, enHierarchy hierarchy, NamePool& names,
                            IsoVolumeInfo& volume);

// Encoding: what a primary or supplementary volume descriptor records about its volume.
struct sVolumeFields {
    std::string_view systemId, volumeId, volumeSetId, publisherId, preparerId, applicationId;
    uint32_t spaceSectors = 0;
    uint32_t pathTableBytes = 0;
    uint32_t typeLSector = 0;
    uint32_t typeMSector = 0;
    uint32_t rootExtent = 0;
    uint32_t rootBytes = 0;
    int64_t rootTime = 0;
};

// Each fills one whole sector, zeros where the descriptor has nothing to say.
bool EncodeVolumeDescriptor(tSectorSpan sector, const sVolumeFields& volume, enHierarchy hierarchy,
                            int64_t imageTime);
bool EncodeTerminator(tSectorSpan sector);
// The common start of every descriptor: type, "CD001", version 1, zeros after.
bool EncodeDescriptorHeader(cByteWriter& out, uint8_t type);

// The identifier fields of a descriptor, padded to their fixed size.
// a to z made upper case, then spaces up to the field's size.
bool WritePrimaryTextField(cByteWriter& out, size_t offset, size_t size, std::string_view text);
// The text as big-endian 16-bit units, then 00 20 pairs; a field of odd size ends
// in a 00 byte.
bool WriteJolietTextField(cByteWriter& out, size_t offset, size_t size, std::string_view text);

}  // namespace iso9660
