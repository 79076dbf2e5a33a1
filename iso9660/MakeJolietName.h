#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace iso9660 {

// A name as 16-bit units, one per character, decoded from UTF-8 the way the
// engine's name order decodes it: sequences of four bytes, overlong forms and
// stray bytes each give U+FFFD for one byte.
std::u16string DecodeNameUnits(std::string_view utf8);

// A directory record holds at most 255 bytes: 33 fixed bytes, the identifier and a
// padding byte. Longer Joliet names are cut to this many units so that the record
// stays well formed.
inline constexpr size_t kMaxJolietUnits = 110;

// The Joliet identifier of a name: its units big-endian, two bytes per character,
// no version suffix.
std::string MakeJolietName(std::string_view name);

}  // namespace iso9660
