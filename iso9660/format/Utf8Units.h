#pragma once
// UTF-8 text as 16-bit units, the way the engine orders and writes names: one unit per
// character, U+FFFD for anything that is not a well-formed sequence of one to three bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace iso9660 {

// Decodes the character at pos and advances pos past it (by one byte when malformed).
// pos must be below text.size().
inline uint16_t NextUtf8Unit(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const auto isTail = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    const uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    if (lead >= 0xC0 && lead <= 0xDF && isTail(pos + 1)) {
        const uint16_t unit =
            static_cast<uint16_t>(((lead & 0x1Fu) << 6) | (byte(pos + 1) & 0x3Fu));
        if (unit > 0x7F) {
            pos += 2;
            return unit;
        }
    } else if (lead >= 0xE0 && lead <= 0xEF && isTail(pos + 1) && isTail(pos + 2)) {
        const uint16_t unit = static_cast<uint16_t>(
            ((lead & 0x0Fu) << 12) | ((byte(pos + 1) & 0x3Fu) << 6) | (byte(pos + 2) & 0x3Fu));
        if (unit > 0x7FF) {
            pos += 3;
            return unit;
        }
    }
    ++pos;
    return 0xFFFD;
}

// The whole text as units.
inline std::u16string Utf8ToUnits(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        units.push_back(static_cast<char16_t>(NextUtf8Unit(text, pos)));
    return units;
}

// Appends one 16-bit unit as UTF-8 (one to three bytes; surrogates each on their own).
inline void AppendUnitAsUtf8(std::string& out, uint16_t unit) {
    if (unit <= 0x7F) {
        out.push_back(static_cast<char>(unit));
    } else if (unit <= 0x7FF) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

}  // namespace iso9660
