/*
 * Writes one path table record at offset, in either byte order. The fill zeroes the record first,
 * so the bytes not set here and the padding byte stay 0. The identifier "DOCS" takes 12 bytes, and
 * "A" takes 10.
 */
#include "iso9660/format/PathTableRecord.h"

namespace iso9660 {

bool EncodePathTableRecord(cByteWriter& out, size_t offset, uint32_t extent, uint16_t parentNumber,
                           std::string_view identifier, bool bigEndian) {
    const size_t n = identifier.size();
    // The length byte holds 1 to 255, so other lengths are refused before anything is written.
    if (n == 0 || n > 255) return false;
    const size_t length = PathTableRecordLength(n);
    if (!out.Fill(offset, length, 0) || !out.U8(offset, static_cast<uint8_t>(n))) return false;
    const bool numbers = bigEndian
                             ? out.U32Be(offset + 2, extent) && out.U16Be(offset + 6, parentNumber)
                             : out.U32Le(offset + 2, extent) && out.U16Le(offset + 6, parentNumber);
    return numbers && out.Text(offset + 8, identifier);
}

}  // namespace iso9660
