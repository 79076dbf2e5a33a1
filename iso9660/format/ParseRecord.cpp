/*
 * Decodes one directory record into an IsoNode. The name comes through ConvertName, except that
 * the one-byte identifiers 0 and 1 become "." and "..".
 */
#include "iso9660/format/ParseRecord.h"

bool ParseRecord(const cByteReader& record, enNameForm form, cRecordClock& clock, IsoNode& node) {
    uint8_t idLength = 0, flags = 0;
    uint32_t extent = 0, size = 0;
    std::span<const uint8_t> date;
    if (!record.U32Le(kRecordExtent, extent) || !record.U32Le(kRecordSize, size) ||
        !record.Bytes(kRecordDate, 6, date) || !record.U8(kRecordFlags, flags) ||
        !record.U8(kRecordIdLength, idLength))
        return false;
    const size_t available =
        record.Size() > kRecordFixedLength ? record.Size() - kRecordFixedLength : 0;
    std::span<const uint8_t> identifier;
    record.Bytes(kRecordFixedLength, idLength < available ? idLength : available, identifier);

    if (identifier.size() == 1 && identifier[0] <= 1) {
        node.Name = NamePool::Intern(identifier[0] == 0 ? "." : "..");
    } else {
        node.Name = ConvertName(identifier, form);
    }
    if (!node.Name) return false;
    node.Extent = extent;
    node.Size = size;
    // The date bytes are passed in the order ToSeconds takes them.
    node.ModificationTime = clock.ToSeconds(date[0], date[1], date[2], date[3], date[4], date[5]);
    node.Mode = (flags & kRecordFlagDirectory) ? kIsoModeDirectory : 0;
    return true;
}
