#pragma once
#include <cstddef>
#include <string_view>

#include "common/cByteWriter.h"

// The identifier fields of a volume descriptor, padded to their fixed size.
namespace iso9660 {

// a to z made upper case, then spaces up to the field's size.
bool WritePrimaryTextField(cByteWriter& out, size_t offset, size_t size, std::string_view text);

// The text as big-endian 16-bit units, then 00 20 pairs; a field of odd size ends
// in a 00 byte.
bool WriteJolietTextField(cByteWriter& out, size_t offset, size_t size, std::string_view text);

}  // namespace iso9660
