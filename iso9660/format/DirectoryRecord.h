#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/cByteWriter.h"

namespace iso9660 {

// What one directory record says about a file or directory.
struct sRecordFields {
    uint32_t extent = 0;
    uint32_t size = 0;
    int64_t time = 0;
    bool isDirectory = false;
    std::string_view identifier;  // "\0" for the directory itself, "\1" for its parent
};

inline constexpr std::string_view kSelfIdentifier{"\0", 1};
inline constexpr std::string_view kParentIdentifier{"\1", 1};

// 33 fixed bytes, the identifier, and a zero byte that keeps the record's length even.
inline size_t DirectoryRecordLength(size_t identifierLength) {
    return 33 + identifierLength + (identifierLength % 2 == 0 ? 1 : 0);
}

// Writes one record at offset; false when it does not fit the buffer or is longer
// than a record can be.
bool WriteDirectoryRecord(cByteWriter& out, size_t offset, const sRecordFields& fields);

// 8 fixed bytes, the identifier, and a zero byte that keeps the length even.
inline size_t PathTableRecordLength(size_t identifierLength) {
    return 8 + identifierLength + identifierLength % 2;
}

// Writes one path table record: type L tables hold their numbers little-endian,
// type M tables big-endian.
bool WritePathTableRecord(cByteWriter& out, size_t offset, uint32_t extent, uint16_t parentNumber,
                          std::string_view identifier, bool bigEndian);

}  // namespace iso9660
