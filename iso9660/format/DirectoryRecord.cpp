#include "iso9660/format/DirectoryRecord.h"

#include "iso9660/format/BothEndian.h"
#include "iso9660/format/DiscDates.h"

namespace iso9660 {

bool WriteDirectoryRecord(cByteWriter& out, size_t offset, const sRecordFields& fields) {
    const size_t n = fields.identifier.size();
    const size_t length = DirectoryRecordLength(n);
    if (n == 0 || length > 255) return false;
    return out.Fill(offset, length, 0) && out.U8(offset, static_cast<uint8_t>(length)) &&
           U32Both(out, offset + 2, fields.extent) && U32Both(out, offset + 10, fields.size) &&
           WriteRecordingDate(out, offset + 18, fields.time) &&
           out.U8(offset + 25, fields.isDirectory ? 2 : 0) && U16Both(out, offset + 28, 1) &&
           out.U8(offset + 32, static_cast<uint8_t>(n)) && out.Text(offset + 33, fields.identifier);
}

bool WritePathTableRecord(cByteWriter& out, size_t offset, uint32_t extent, uint16_t parentNumber,
                          std::string_view identifier, bool bigEndian) {
    const size_t n = identifier.size();
    if (n == 0 || n > 255) return false;
    const size_t length = PathTableRecordLength(n);
    if (!out.Fill(offset, length, 0) || !out.U8(offset, static_cast<uint8_t>(n))) return false;
    const bool numbers = bigEndian
                             ? out.U32Be(offset + 2, extent) && out.U16Be(offset + 6, parentNumber)
                             : out.U32Le(offset + 2, extent) && out.U16Le(offset + 6, parentNumber);
    return numbers && out.Text(offset + 8, identifier);
}

}  // namespace iso9660
