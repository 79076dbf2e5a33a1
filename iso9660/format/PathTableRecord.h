#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/cByteWriter.h"

// One path table record, written only: the reader walks the directories themselves.
namespace iso9660 {

// 8 fixed bytes, the identifier, and a zero byte that keeps the length even.
inline size_t PathTableRecordLength(size_t identifierLength) {
    return 8 + identifierLength + identifierLength % 2;
}

// Writes one path table record: type L tables hold their numbers little-endian,
// type M tables big-endian.
bool EncodePathTableRecord(cByteWriter& out, size_t offset, uint32_t extent, uint16_t parentNumber,
                           std::string_view identifier, bool bigEndian);

}  // namespace iso9660
