#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Names as the two hierarchies spell them on the disc, and as the tree holds them
// (UTF-8, interned in the image's name pool).
class NamePool;

namespace iso9660 {

// The two directory hierarchies of an image: 8.3 upper-case primary identifiers, and
// Joliet identifiers in big-endian UCS-2. Both share one copy of the data.
enum class enHierarchy { kPrimary, kJoliet };

// Decoding. Converts a directory record identifier (or a descriptor text field, spelled
// the same way) into an interned UTF-8 name: primary identifiers lower-cased, Joliet
// identifiers decoded from big-endian UCS-2; trailing spaces dropped. Null when memory
// runs out.
const char* ConvertName(std::span<const std::byte> identifier, enHierarchy hierarchy,
                        NamePool& names);

// Encoding.
// The primary hierarchy's identifier of a name: at most eight bytes of the base,
// then the last dot with at most three bytes after it, a to z made upper case.
// Nothing else is changed, so two names may share one identifier.
std::string MakePrimaryName(std::string_view name);

// The primary hierarchy's order: the identifiers' parts before their first dot
// compared as unsigned bytes, then the parts after it. Negative, 0 or positive.
int ComparePrimaryNames(std::string_view a, std::string_view b);

// A directory record holds at most 255 bytes: 33 fixed bytes, the identifier and a
// padding byte. Longer Joliet names are cut to this many units so that the record
// stays well formed.
inline constexpr size_t kMaxJolietUnits = 110;

// The Joliet identifier of a name: its 16-bit units (decoded as the name order
// decodes them) big-endian, two bytes per character, no version suffix.
std::string MakeJolietName(std::string_view name);

// The identifier that a child's directory record and path table record carry. An
// empty identifier, or the one byte 0 or 1 (the records of a directory itself and of
// its parent), would mislead every reader, so such a name is written as "_".
std::string MakeIdentifier(enHierarchy hierarchy, std::string_view name);

}  // namespace iso9660
