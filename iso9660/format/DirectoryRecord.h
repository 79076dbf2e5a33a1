#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/cByteReader.h"
#include "common/cByteWriter.h"
#include "iso9660/cIso9660.h"
#include "iso9660/format/Dates.h"
#include "iso9660/format/Names.h"

// One directory record: what a directory says about each of its entries, and what a
// volume descriptor says about its root. Decoded into a node, encoded from its fields.
namespace iso9660 {

// Offsets of the record's fields; numbers of two byte orders are read from their
// little-endian copy.
inline constexpr size_t kRecordLength = 0;
inline constexpr size_t kRecordExtent = 2;
inline constexpr size_t kRecordSize = 10;
inline constexpr size_t kRecordDate = 18;
inline constexpr size_t kRecordFlags = 25;
inline constexpr size_t kRecordVolumeSequence = 28;
inline constexpr size_t kRecordIdLength = 32;
inline constexpr size_t kRecordFixedLength = 33;  // up to the identifier
inline constexpr uint8_t kRecordFlagDirectory = 2;
// A root record in a volume descriptor: 33 fixed bytes and the one-byte identifier.
inline constexpr size_t kRootRecordLength = 34;

// Decoding. Parses one directory record into node (name, extent, size, time, mode); the
// node's other fields are left as they are; the name is interned in names. The identifier is taken
// only as far as the record holds it. False when the record is shorter than its fixed fields or
// memory runs out.
bool DecodeDirectoryRecord(const cByteReader& record, enHierarchy hierarchy, cRecordClock& clock,
                           NamePool& names, IsoNode& node);

// True when the first record of a directory (its record of itself) carries Rock Ridge
// entries in its system use area: the System Use Sharing Protocol's "SP" entry first,
// then any of "RR", "ER", "PX", "NM", "SL" or "TF". The reader takes no name from them;
// this only tells that the image's long names live there.
bool HasRockRidge(std::span<const std::byte> directoryStart);

// Encoding: what one directory record says about a file or directory.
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
    return kRecordFixedLength + identifierLength + (identifierLength % 2 == 0 ? 1 : 0);
}

// Writes one record at offset; false when it does not fit the buffer or is longer
// than a record can be.
bool EncodeDirectoryRecord(cByteWriter& out, size_t offset, const sRecordFields& fields);

}  // namespace iso9660
