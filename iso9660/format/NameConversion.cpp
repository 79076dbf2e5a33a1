/*
 * Turns on-disc identifiers into interned UTF-8 names, and checks names before they become path
 * components. ConvertName builds its result in a fixed stack buffer, drops the spaces that pad
 * descriptor text fields, and hands the rest to NamePool::Intern.
 */
#include "iso9660/format/NameConversion.h"

#include "iso9660/cIso9660.h"

namespace {

// An identifier holds at most 255 bytes, so its UTF-8 form fits in 128 × 3 bytes.
constexpr size_t kMaxConverted = 3 * 128 + 1;

std::string_view DropTrailingSpaces(const char* text, size_t length) {
    while (length > 0 && text[length - 1] == ' ') --length;
    return {text, length};
}

}  // namespace

const char* ConvertName(std::span<const uint8_t> identifier, enNameForm form) {
    char out[kMaxConverted];
    size_t length = 0;
    if (form == enNameForm::kPrimary) {
        for (uint8_t byte : identifier) {
            // Longer input is cut at the buffer's size. Only A to Z change; every other byte
            // passes through as it is.
            if (length == sizeof out) break;
            out[length++] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
        }
    } else {
        // Bytes are read in pairs, high byte first. An odd last byte is ignored, and a 00 00 unit
        // ends the name. Each unit becomes one to three UTF-8 bytes: 00 E9 gives C3 A9, and 20 AC
        // gives E2 82 AC. A unit is added only while three more bytes fit.
        for (size_t i = 0; i + 1 < identifier.size(); i += 2) {
            const auto unit = static_cast<uint16_t>((identifier[i] << 8) | identifier[i + 1]);
            if (unit == 0) break;
            if (length + 3 > sizeof out) break;
            if (unit <= 0x7F) {
                out[length++] = static_cast<char>(unit);
            } else if (unit <= 0x7FF) {
                out[length++] = static_cast<char>(0xC0 | (unit >> 6));
                out[length++] = static_cast<char>(0x80 | (unit & 0x3F));
            } else {
                out[length++] = static_cast<char>(0xE0 | (unit >> 12));
                out[length++] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                out[length++] = static_cast<char>(0x80 | (unit & 0x3F));
            }
        }
    }
    return NamePool::Intern(DropTrailingSpaces(out, length));
}

bool IsSafeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
