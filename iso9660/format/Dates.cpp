/*
 * Converts between seconds since 1970 and the two ISO 9660 date forms. Reading goes through
 * cRecordClock, which converts local standard time with mktime and caches the start of the last
 * hour it saw. Writing breaks times down in UTC with the chrono calendar and emits either record
 * bytes or descriptor digits.
 */
#include "iso9660/format/Dates.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace iso9660 {

namespace {

// tm_isdst 0 makes mktime treat the fields as standard time even in a zone with daylight saving.
// mktime returns -1 when it cannot convert.
int64_t LocalStandardTime(int years, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = years;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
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
    // The key packs years, month, day and hour+1 into one word; month is at least 1 here, so no
    // key equals 0, the empty mark. Years 124, March 5, hour 14 gives 0x7C03050F.
    const uint32_t key = (static_cast<uint32_t>(years) << 24) |
                         (static_cast<uint32_t>(month) << 16) | (static_cast<uint32_t>(day) << 8) |
                         static_cast<uint32_t>(hour + 1);
    if (key != m_hourKey) {
        const int64_t start = LocalStandardTime(years, month, day, hour, 0, 0);
        // A failed hour start is not cached; the full conversion is tried instead, and its -1
        // passes through.
        if (start == -1) return LocalStandardTime(years, month, day, hour, minute, second);
        m_hourKey = key;
        m_hourStart = start;
    }
    // 14:25:30 gives the hour start plus 1530.
    return m_hourStart + minute * 60 + second;
}

sUtcTime BreakDownUtc(int64_t secondsSince1970) {
    using namespace std::chrono;
    const sys_seconds at{seconds{secondsSince1970}};
    // floor rounds toward earlier days, so times before 1970 land on the right date.
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<seconds> clock{at - day};
    sUtcTime t;
    t.year = static_cast<int>(date.year());
    t.month = static_cast<unsigned>(date.month());
    t.day = static_cast<unsigned>(date.day());
    t.hour = static_cast<unsigned>(clock.hours().count());
    t.minute = static_cast<unsigned>(clock.minutes().count());
    t.second = static_cast<unsigned>(clock.seconds().count());
    return t;
}

bool WriteRecordingDate(cByteWriter& out, size_t offset, int64_t secondsSince1970) {
    if (secondsSince1970 <= 0) return out.Fill(offset, 7, 0);
    const sUtcTime t = BreakDownUtc(secondsSince1970);
    // One byte holds the years from 1900 to 2155; later dates keep the last one.
    const int sinceBase = t.year - 1900;
    // 2160 is past the byte's range and writes 255, meaning 2155.
    const uint8_t years = static_cast<uint8_t>(sinceBase > 255 ? 255 : sinceBase);
    return out.U8(offset, years) && out.U8(offset + 1, static_cast<uint8_t>(t.month)) &&
           out.U8(offset + 2, static_cast<uint8_t>(t.day)) &&
           out.U8(offset + 3, static_cast<uint8_t>(t.hour)) &&
           out.U8(offset + 4, static_cast<uint8_t>(t.minute)) &&
           out.U8(offset + 5, static_cast<uint8_t>(t.second)) && out.U8(offset + 6, 0);
}

bool WriteDescriptorDate(cByteWriter& out, size_t offset, int64_t secondsSince1970) {
    if (secondsSince1970 <= 0) return out.Fill(offset, 16, '0') && out.U8(offset + 16, 0);
    const sUtcTime t = BreakDownUtc(secondsSince1970);
    char digits[32] = {};
    // Four year digits at most: the field has no room for a fifth.
    const int year = t.year > 9999 ? 9999 : t.year;
    // Zero-padded fields; hundredths are whole seconds × 100, so 30 s gives 3000, and only the
    // first sixteen digits are copied.
    std::snprintf(digits, sizeof digits, "%.4d%.2u%.2u%.2u%.2u%.4u", year, t.month, t.day, t.hour,
                  t.minute, t.second * 100);
    // The offset byte 0 marks UTC.
    return out.Text(offset, std::string_view(digits, 16)) && out.U8(offset + 16, 0);
}

}  // namespace iso9660
