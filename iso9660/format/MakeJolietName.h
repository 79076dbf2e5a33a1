#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace iso9660 {

// A directory record holds at most 255 bytes: 33 fixed bytes, the identifier and a
// padding byte. Longer Joliet names are cut to this many units so that the record
// stays well formed.
inline constexpr size_t kMaxJolietUnits = 110;

// The Joliet identifier of a name: its 16-bit units (decoded as the name order
// decodes them) big-endian, two bytes per character, no version suffix.
std::string MakeJolietName(std::string_view name);

}  // namespace iso9660
