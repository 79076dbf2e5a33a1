#pragma once
#include <cstddef>
#include <cstdint>

#include "common/cByteWriter.h"

// The dates of an ISO 9660 volume. Directory records are read as local standard time
// (the way the discs we take in were made); everything written is UTC with a zero
// offset from Greenwich. A time of 0 or less means "not recorded".
namespace iso9660 {

// Decoding: turns recording dates (local standard time) into seconds since 1970.
// The C library's conversion consults the time zone on every call, which dominates the
// reading of a large tree; dates of one image mostly share their hour, so the start of
// the last hour seen is remembered and minutes and seconds are added to it.
class cRecordClock {
public:
    // Years since 1900, month 1 to 12, day, hour, minute, second; -1 when not convertible.
    int64_t ToSeconds(uint8_t years, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                      uint8_t second);

private:
    uint32_t m_hourKey = 0;  // 0: nothing remembered
    int64_t m_hourStart = 0;
};

// Encoding.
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
