/*
 * Turns a UTF-8 name into a Joliet identifier. It decodes the name to 16-bit units, cuts them to
 * the record's limit, and writes each unit as two big-endian bytes.
 */
#include "iso9660/MakeJolietName.h"

#include <cstdint>

namespace iso9660 {

namespace {

// Bytes 0x80 to 0xBF, the trailing bytes of a multi-byte sequence.
bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

}  // namespace

std::u16string DecodeNameUnits(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t left = utf8.size() - i;
        auto at = [&](size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
        if (c < 0x80) {
            units.push_back(c);
            i += 1;
            continue;
        }
        if (c >= 0xC0 && c <= 0xDF && left >= 2 && IsContinuation(at(1))) {
            const unsigned value = ((c & 0x1Fu) << 6) | (at(1) & 0x3Fu);
            // A value of 0x7F or less is an overlong form and falls through to U+FFFD for the lead
            // byte alone; C3 A9 gives 0xE9.
            if (value > 0x7F) {
                units.push_back(static_cast<char16_t>(value));
                i += 2;
                continue;
            }
        } else if (c >= 0xE0 && c <= 0xEF && left >= 3 && IsContinuation(at(1)) &&
                   IsContinuation(at(2))) {
            const unsigned value = ((c & 0x0Fu) << 12) | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu);
            if (value > 0x7FF) {
                units.push_back(static_cast<char16_t>(value));
                i += 3;
                continue;
            }
        }
        // Stray bytes, four-byte leads, cut-short and overlong sequences each give one unit, and
        // decoding resumes at the next byte.
        units.push_back(u'\uFFFD');
        i += 1;
    }
    return units;
}

std::string MakeJolietName(std::string_view name) {
    std::u16string units = DecodeNameUnits(name);
    // Cutting units, not bytes, keeps every character whole: 110 units become 220 bytes.
    if (units.size() > kMaxJolietUnits) units.resize(kMaxJolietUnits);
    std::string id;
    id.reserve(units.size() * 2);
    for (char16_t u : units) {
        id.push_back(static_cast<char>((u >> 8) & 0xFF));
        id.push_back(static_cast<char>(u & 0xFF));
    }
    return id;
}

}  // namespace iso9660
