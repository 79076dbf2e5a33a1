#pragma once
#include <cstdint>
#include <span>
#include <string_view>

// How a hierarchy spells its identifiers.
enum class enNameForm { kPrimary, kJoliet };

// Converts a directory record identifier (or a descriptor text field, spelled the same
// way) into an interned UTF-8 name: primary identifiers lower-cased, Joliet identifiers
// decoded from big-endian UCS-2; trailing spaces dropped. Null when memory runs out.
const char* ConvertName(std::span<const uint8_t> identifier, enNameForm form);

// True for a name that may become one component of a disk path: not empty, not "." or
// "..", no "/" and no NUL byte.
bool IsSafeName(std::string_view name);
