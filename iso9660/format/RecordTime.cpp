/*
 * Converts directory record dates to seconds through mktime, and cRecordClock caches the start of
 * the last hour it converted.
 */
#include "iso9660/format/RecordTime.h"

#include <ctime>

namespace {

int64_t LocalStandardTime(int years, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = years;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // The fields are taken as standard time, never as daylight time. mktime returns -1 when it
    // cannot convert them.
    tm.tm_isdst = 0;
    const std::time_t t = std::mktime(&tm);
    return static_cast<int64_t>(t);
}

}  // namespace

int64_t cRecordClock::ToSeconds(uint8_t years, uint8_t month, uint8_t day, uint8_t hour,
                                uint8_t minute, uint8_t second) {
    // Only ordinary fields take the short way; anything odd goes to the library, which
    // normalises or refuses it.
    const bool plain = month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 &&
                       minute < 60 && second < 60;
    if (!plain) return LocalStandardTime(years, month, day, hour, minute, second);
    // The key packs one byte each of year, month, day, and hour plus one. On this path month is at
    // least 1, so the key is never 0, the value that means nothing is cached.
    const uint32_t key = (static_cast<uint32_t>(years) << 24) |
                         (static_cast<uint32_t>(month) << 16) | (static_cast<uint32_t>(day) << 8) |
                         static_cast<uint32_t>(hour + 1);
    if (key != m_hourKey) {
        const int64_t start = LocalStandardTime(years, month, day, hour, 0, 0);
        // A failed hour start is not cached; the full conversion decides the result.
        if (start == -1) return LocalStandardTime(years, month, day, hour, minute, second);
        m_hourKey = key;
        m_hourStart = start;
    }
    // For example, with 10:00 cached as S, the time 10:15:30 gives S + 930.
    return m_hourStart + minute * 60 + second;
}
