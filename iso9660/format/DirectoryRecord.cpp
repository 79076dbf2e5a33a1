/*
 * Reads and writes single directory records. DecodeDirectoryRecord fills a node through the shared
 * clock and name pool. HasRockRidge inspects the system use area of a directory's record of
 * itself. EncodeDirectoryRecord lays out a record with both-endian numbers, a UTC date and the
 * identifier.
 */
#include "iso9660/format/DirectoryRecord.h"

#include "iso9660/format/BothEndian.h"

namespace iso9660 {

bool DecodeDirectoryRecord(const cByteReader& record, enHierarchy hierarchy, cRecordClock& clock,
                           NamePool& names, IsoNode& node) {
    uint8_t idLength = 0, flags = 0;
    uint32_t extent = 0, size = 0;
    std::span<const uint8_t> date;
    // A record too short for these fields is rejected before the node changes; only six date bytes
    // are read.
    if (!record.U32Le(kRecordExtent, extent) || !record.U32Le(kRecordSize, size) ||
        !record.Bytes(kRecordDate, 6, date) || !record.U8(kRecordFlags, flags) ||
        !record.U8(kRecordIdLength, idLength))
        return false;
    // The identifier is cut to the bytes present: length 40 in a 50-byte record yields 17 bytes.
    const size_t available =
        record.Size() > kRecordFixedLength ? record.Size() - kRecordFixedLength : 0;
    std::span<const uint8_t> identifier;
    record.Bytes(kRecordFixedLength, idLength < available ? idLength : available, identifier);

    // A single byte 0 or 1 marks the self or parent entry, named "." or ".." in both hierarchies.
    if (identifier.size() == 1 && identifier[0] <= 1) {
        node.Name = names.Intern(identifier[0] == 0 ? "." : "..");
    } else {
        node.Name = ConvertName(std::as_bytes(identifier), hierarchy, names);
    }
    if (!node.Name) return false;
    node.Extent = extent;
    node.Size = size;
    node.ModificationTime = clock.ToSeconds(date[0], date[1], date[2], date[3], date[4], date[5]);
    node.Mode = (flags & kRecordFlagDirectory) ? kIsoModeDirectory : 0;
    return true;
}

bool HasRockRidge(std::span<const std::byte> directoryStart) {
    if (directoryStart.empty()) return false;
    const auto length = static_cast<size_t>(directoryStart[kRecordLength]);
    if (length < kRecordFixedLength || length > directoryStart.size()) return false;
    const auto idLength = static_cast<size_t>(directoryStart[kRecordIdLength]);
    // The system use area follows the identifier and its padding byte: identifier length 1 gives
    // offset 34.
    size_t at = kRecordFixedLength + idLength + (idLength % 2 == 0 ? 1 : 0);
    auto signature = [&](size_t pos, const char* name) {
        return static_cast<char>(directoryStart[pos]) == name[0] &&
               static_cast<char>(directoryStart[pos + 1]) == name[1];
    };
    // Each entry: two signature bytes, its length, its version.
    bool sharing = false;
    while (at + 4 <= length) {
        const auto entryLength = static_cast<size_t>(directoryStart[at + 2]);
        // A malformed entry length ends the walk with false.
        if (entryLength < 4 || at + entryLength > length) return false;
        if (!sharing) {
            // The first entry must be SP of at least 7 bytes.
            if (!signature(at, "SP") || entryLength < 7) return false;
            sharing = true;
        } else {
            for (const char* name : {"RR", "ER", "PX", "NM", "SL", "TF"})
                if (signature(at, name)) return true;
        }
        at += entryLength;
    }
    return false;
}

bool EncodeDirectoryRecord(cByteWriter& out, size_t offset, const sRecordFields& fields) {
    const size_t n = fields.identifier.size();
    const size_t length = DirectoryRecordLength(n);
    // With the 255-byte limit, at most 221 identifier bytes fit; Fill zeroes the padding and unset
    // fields before anything is written.
    if (n == 0 || length > 255) return false;
    return out.Fill(offset, length, 0) &&
           out.U8(offset + kRecordLength, static_cast<uint8_t>(length)) &&
           U32Both(out, offset + kRecordExtent, fields.extent) &&
           U32Both(out, offset + kRecordSize, fields.size) &&
           WriteRecordingDate(out, offset + kRecordDate, fields.time) &&
           out.U8(offset + kRecordFlags, fields.isDirectory ? kRecordFlagDirectory : 0) &&
           U16Both(out, offset + kRecordVolumeSequence, 1) &&
           out.U8(offset + kRecordIdLength, static_cast<uint8_t>(n)) &&
           out.Text(offset + kRecordFixedLength, fields.identifier);
}

}  // namespace iso9660
