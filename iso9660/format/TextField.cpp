#include "iso9660/format/TextField.h"

#include <string>

#include "iso9660/format/Utf8Units.h"

namespace iso9660 {

// Text longer than its field is cut at the field's end rather than spilling into
// the next field.
bool WritePrimaryTextField(cByteWriter& out, size_t offset, size_t size, std::string_view text) {
    if (!out.Fill(offset, size, ' ')) return false;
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
        const char16_t unit = i < units.size() ? units[i] : u' ';
        if (!out.U16Be(offset + 2 * i, unit)) return false;
    }
    if (size % 2 != 0 && !out.U8(offset + size - 1, 0)) return false;
    return true;
}

}  // namespace iso9660
