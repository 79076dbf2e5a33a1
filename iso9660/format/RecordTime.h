#pragma once
#include <cstdint>

// Turns recording dates (local standard time) into seconds since 1970.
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
