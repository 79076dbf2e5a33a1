/*
 * Reads and writes volume descriptors: the shared header with its type byte, the primary or Joliet
 * supplementary descriptor, and the terminator. Decoding walks kTextFields, which pairs field
 * offsets with IsoVolumeInfo member pointers, converting each field and then the root record.
 * Encoding zeroes the sector through EncodeDescriptorHeader, then writes each field in one chain
 * of calls that stops at the first failure. The hierarchy chooses both the descriptor type and how
 * text is spelled.
 */
#include "iso9660/format/VolumeDescriptor.h"

#include <cstring>
#include <string>

#include "iso9660/format/BothEndian.h"
#include "iso9660/format/DirectoryRecord.h"
#include "iso9660/format/Utf8Units.h"

namespace iso9660 {

namespace {

// Where a descriptor holds its text fields, and how long each is.
struct sField {
    // The byte offset of a field in the descriptor sector, and its length in bytes.
    size_t offset, size;
};
constexpr sField kSystemId{8, 32}, kVolumeId{40, 32}, kVolumeSetId{190, 128},
    kPublisherId{318, 128}, kPreparerId{446, 128}, kApplicationId{574, 128};
constexpr sField kCopyrightFile{702, 37}, kAbstractFile{739, 37}, kBibliographicFile{776, 37};

struct sTextField {
    sField field;
    // Member pointer naming the IsoVolumeInfo field that receives the decoded text.
    const char* IsoVolumeInfo::*target;
};

// The six identifiers that the writer carries over.
constexpr sTextField kTextFields[] = {
    {kSystemId, &IsoVolumeInfo::SystemId},       {kVolumeId, &IsoVolumeInfo::VolumeId},
    {kVolumeSetId, &IsoVolumeInfo::VolumeSetId}, {kPublisherId, &IsoVolumeInfo::PublisherId},
    {kPreparerId, &IsoVolumeInfo::PreparerId},   {kApplicationId, &IsoVolumeInfo::ApplicationId},
};

}  // namespace

bool DecodeDescriptorHeader(tSectorView sector, uint8_t& type) {
    // This indexes the sector directly, so the sector must hold at least seven bytes. Any type
    // byte is accepted and left to the caller.
    if (std::memcmp(&sector[1], "CD001", 5) != 0 || sector[6] != std::byte{1}) return false;
    type = static_cast<uint8_t>(sector[kDescriptorType]);
    return true;
}

bool DecodeVolumeDescriptor(tSectorView sector, enHierarchy hierarchy, NamePool& names,
                            IsoVolumeInfo& volume) {
    const cByteReader in = ReaderOf(sector);
    uint16_t blockSize = 0;
    // A descriptor with any other logical block size is refused before any field is touched.
    if (!in.U16Le(kDescriptorBlockSize, blockSize) || blockSize != kSectorSize) return false;
    for (const sTextField& field : kTextFields) {
        std::span<const uint8_t> bytes;
        if (!in.Bytes(field.field.offset, field.field.size, bytes)) return false;
        volume.*field.target = ConvertName(std::as_bytes(bytes), hierarchy, names);
        // A failure here leaves the fields already converted as set, and the later ones untouched.
        if (!(volume.*field.target)) return false;
    }
    // The root is reset first, so a descriptor refused below leaves an empty root rather than the
    // previous one.
    volume.RootRecord = IsoNode{};
    // A root record longer than its fixed slot is refused. A shorter one is still read as the
    // slot's full kRootRecordLength bytes.
    if (static_cast<uint8_t>(sector[kDescriptorRootRecord]) > kRootRecordLength) return false;
    cByteReader root;
    // A fresh clock is made for each descriptor, so no cached hour carries over between calls.
    cRecordClock clock;
    return in.Sub(kDescriptorRootRecord, kRootRecordLength, root) &&
           DecodeDirectoryRecord(root, hierarchy, clock, names, volume.RootRecord);
}

bool EncodeDescriptorHeader(cByteWriter& out, uint8_t type) {
    return out.Fill(0, out.Size(), 0) && out.U8(kDescriptorType, type) && out.Text(1, "CD001") &&
           out.U8(6, 1);
}

bool EncodeVolumeDescriptor(tSectorSpan sector, const sVolumeFields& volume, enHierarchy hierarchy,
                            int64_t imageTime) {
    cByteWriter out(sector);
    const bool joliet = hierarchy == enHierarchy::kJoliet;
    auto text = [&](sField field, std::string_view value) {
        return joliet ? WriteJolietTextField(out, field.offset, field.size, value)
                      : WritePrimaryTextField(out, field.offset, field.size, value);
    };
    // The root's record is marked as a directory and carries the self identifier.
    const sRecordFields root{volume.rootExtent, volume.rootBytes, volume.rootTime, true,
                             kSelfIdentifier};
    if (!EncodeDescriptorHeader(out, joliet ? kDescriptorSupplementary : kDescriptorPrimary))
        return false;
    // UCS-2 level 2 escape sequence: the mark of a Joliet descriptor.
    if (joliet && !(out.U8(88, 0x25) && out.U8(89, 0x2F) && out.U8(90, 0x43))) return false;
    return text(kSystemId, volume.systemId) && text(kVolumeId, volume.volumeId) &&
           U32Both(out, 80, volume.spaceSectors) && U16Both(out, 120, 1) && U16Both(out, 124, 1) &&
           U16Both(out, kDescriptorBlockSize, kSectorSize) &&
           U32Both(out, 132, volume.pathTableBytes) && out.U32Le(140, volume.typeLSector) &&
           out.U32Be(148, volume.typeMSector) &&
           EncodeDirectoryRecord(out, kDescriptorRootRecord, root) &&
           text(kVolumeSetId, volume.volumeSetId) && text(kPublisherId, volume.publisherId) &&
           text(kPreparerId, volume.preparerId) && text(kApplicationId, volume.applicationId) &&
           text(kCopyrightFile, {}) && text(kAbstractFile, {}) && text(kBibliographicFile, {}) &&
           WriteDescriptorDate(out, 813, imageTime) && WriteDescriptorDate(out, 830, imageTime) &&
           WriteDescriptorDate(out, 847, 0) && WriteDescriptorDate(out, 864, 0) && out.U8(881, 1);
}

bool EncodeTerminator(tSectorSpan sector) {
    cByteWriter out(sector);
    return EncodeDescriptorHeader(out, kDescriptorTerminator);
}

// Text longer than its field is cut at the field's end rather than spilling into
// the next field.
bool WritePrimaryTextField(cByteWriter& out, size_t offset, size_t size, std::string_view text) {
    if (!out.Fill(offset, size, ' ')) return false;
    // For example, "cd" in a 32-byte field gives "CD" followed by 30 spaces.
    const size_t n = text.size() < size ? text.size() : size;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out.U8(offset + i, static_cast<uint8_t>(c));
    }
    return true;
}

bool WriteJolietTextField(cByteWriter& out, size_t offset, size_t size, std::string_view text) {
    const size_t pairs = size / 2;
    const std::u16string units = Utf8ToUnits(text);
    for (size_t i = 0; i < pairs; ++i) {
        // For example, "Ab" in a 32-byte field gives 00 41 00 62 followed by fourteen 00 20 pairs.
        // Units past the field's end are dropped.
        const char16_t unit = i < units.size() ? units[i] : u' ';
        if (!out.U16Be(offset + 2 * i, unit)) return false;
    }
    if (size % 2 != 0 && !out.U8(offset + size - 1, 0)) return false;
    return true;
}

}  // namespace iso9660
