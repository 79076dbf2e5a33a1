#pragma once
#include "common/cByteReader.h"
#include "iso9660/cIso9660.h"
#include "iso9660/format/NameConversion.h"
#include "iso9660/format/RecordTime.h"

// Offsets of a directory record's fields.
inline constexpr size_t kRecordFixedLength = 33;  // up to the identifier
inline constexpr size_t kRecordExtent = 2;
inline constexpr size_t kRecordSize = 10;
inline constexpr size_t kRecordDate = 18;
inline constexpr size_t kRecordFlags = 25;
inline constexpr size_t kRecordIdLength = 32;
inline constexpr uint8_t kRecordFlagDirectory = 2;

// Parses one directory record into node (name, extent, size, time, mode); the node's
// other fields are left as they are. The identifier is taken only as far as the record
// holds it. False when the record is shorter than its fixed fields or memory runs out.
bool ParseRecord(const cByteReader& record, enNameForm form, cRecordClock& clock, IsoNode& node);
