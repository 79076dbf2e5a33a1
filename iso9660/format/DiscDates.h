#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cByteWriter.h"

// The two date forms of an ISO 9660 volume, both in UTC with a zero offset from
// Greenwich. A time of 0 or less means "not recorded".
namespace iso9660 {

struct sUtcTime {
    int year = 1970;
    unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Breaks seconds since 1970 down into the UTC calendar.
sUtcTime BreakDownUtc(int64_t secondsSince1970);

// Seven bytes of a directory record: years since 1900, month, day, hour, minute,
// second, offset. Zero bytes throughout for an unrecorded time.
bool WriteRecordingDate(cByteWriter& out, size_t offset, int64_t secondsSince1970);

// Seventeen bytes of a volume descriptor: "YYYYMMDDHHMMSScc" in digits and the
// offset byte. Sixteen '0' digits and a zero byte for an unrecorded time.
bool WriteDescriptorDate(cByteWriter& out, size_t offset, int64_t secondsSince1970);

}  // namespace iso9660
