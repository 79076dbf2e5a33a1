/*
 * Turns a UTF-8 name into Joliet identifier bytes, high byte first: é (C3 A9) becomes unit 00E9
 * and then the bytes 00 E9, and a name longer than kMaxJolietUnits is cut.
 */
#include "iso9660/format/MakeJolietName.h"

#include "iso9660/format/Utf8Units.h"

namespace iso9660 {

std::string MakeJolietName(std::string_view name) {
    std::u16string units = Utf8ToUnits(name);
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
