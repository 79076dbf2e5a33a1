/*
 * Holds the name handling of both hierarchies. It decodes on-disc identifiers into interned UTF-8,
 * builds the primary and Joliet identifiers that a written image carries, orders primary names,
 * and screens names that become path components. MakeIdentifier picks MakePrimaryName or
 * MakeJolietName by hierarchy. ComparePrimaryNames sorts by the same identifiers that get written.
 */
#include "iso9660/format/Names.h"

#include <algorithm>

#include "iso9660/cIso9660.h"
#include "iso9660/format/Utf8Units.h"

namespace iso9660 {

namespace {

// An identifier holds at most 255 bytes, so its UTF-8 form fits in 128 × 3 bytes.
constexpr size_t kMaxConverted = 3 * 128 + 1;

std::string_view DropTrailingSpaces(const char* text, size_t length) {
    while (length > 0 && text[length - 1] == ' ') --length;
    return {text, length};
}

// Unsigned byte order. When one string is a prefix of the other, the shorter comes first, so "AB"
// sorts before "ABC".
int CompareBytes(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

const char* ConvertName(std::span<const std::byte> identifier, enHierarchy hierarchy,
                        NamePool& names) {
    char out[kMaxConverted];
    size_t length = 0;
    if (hierarchy == enHierarchy::kPrimary) {
        for (std::byte b : identifier) {
            if (length == sizeof out) break;
            const auto byte = static_cast<uint8_t>(b);
            out[length++] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
        }
    } else {
        // Most names are plain ASCII: the high byte of each unit is 0.
        size_t i = 0;
        for (; i + 1 < identifier.size(); i += 2) {
            const auto high = static_cast<uint8_t>(identifier[i]);
            const auto low = static_cast<uint8_t>(identifier[i + 1]);
            // Leaving this loop keeps i on the unit that stopped it. The next loop then handles
            // that unit: a 00 00 unit ends the name at once, a non-ASCII unit is decoded there,
            // and a full buffer fails that loop's length check.
            if (high != 0 || low == 0 || low >= 0x80 || length == sizeof out) break;
            out[length++] = static_cast<char>(low);
        }
        // For example, 00 41 00 E9 gives "A" in the first loop and then C3 A9 here. No case is
        // changed for Joliet names. A unit is added only while three more bytes fit, so the buffer
        // is never passed.
        for (; i + 1 < identifier.size(); i += 2) {
            const auto unit = static_cast<uint16_t>((static_cast<uint8_t>(identifier[i]) << 8) |
                                                    static_cast<uint8_t>(identifier[i + 1]));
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
    // Only trailing spaces are dropped; spaces inside the name stay.
    return names.Intern(DropTrailingSpaces(out, length));
}

std::string MakePrimaryName(std::string_view name) {
    std::string id;
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        id = name.substr(0, 8);
    } else {
        // "a.b.c" gives "A.B.C", and ".profile" gives ".PRO", since the base is cut at the last
        // dot.
        id = name.substr(0, std::min<size_t>(dot, 8));
        id += name.substr(dot, 4);
    }
    for (char& c : id)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return id;
}

int ComparePrimaryNames(std::string_view a, std::string_view b) {
    const std::string x = MakePrimaryName(a);
    const std::string y = MakePrimaryName(b);
    // Names are split at the first dot. An identifier without one has an empty second part, so
    // "FOO" sorts before "FOO.C".
    const size_t dx = std::min(x.find('.'), x.size());
    const size_t dy = std::min(y.find('.'), y.size());
    const std::string_view vx(x), vy(y);
    if (int c = CompareBytes(vx.substr(0, dx), vy.substr(0, dy)); c != 0) return c;
    return CompareBytes(vx.substr(std::min(dx + 1, x.size())),
                        vy.substr(std::min(dy + 1, y.size())));
}

std::string MakeJolietName(std::string_view name) {
    std::u16string units = Utf8ToUnits(name);
    // Cutting by units keeps every character whole, since each unit is two bytes; 110 units give
    // 220 identifier bytes.
    if (units.size() > kMaxJolietUnits) units.resize(kMaxJolietUnits);
    std::string id;
    id.reserve(units.size() * 2);
    for (char16_t u : units) {
        id.push_back(static_cast<char>((u >> 8) & 0xFF));
        id.push_back(static_cast<char>(u & 0xFF));
    }
    return id;
}

std::string MakeIdentifier(enHierarchy hierarchy, std::string_view name) {
    std::string id =
        hierarchy == enHierarchy::kPrimary ? MakePrimaryName(name) : MakeJolietName(name);
    // A Joliet identifier always has an even length. So this only ever changes a primary
    // identifier or an empty Joliet one.
    if (id.empty() || (id.size() == 1 && static_cast<unsigned char>(id[0]) <= 1)) id.assign(1, '_');
    return id;
}

}  // namespace iso9660

// Only the empty name, ".", ".." and names containing "/" or a NUL byte are refused. Backslashes,
// control bytes and leading dots pass.
bool IsSafeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
