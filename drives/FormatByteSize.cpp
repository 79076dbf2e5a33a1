#include "drives/FormatByteSize.h"

#include <charconv>
#include <system_error>

#include "res/strings/StringTable.h"

namespace {

// The fraction below which the text shows a whole number: single-precision 0.1
// compared in double precision, so that 1126 bytes reads "1 kB" and 1127 "1.1 kB".
constexpr double kWholeBelow = static_cast<double>(0.1f);

}  // namespace

cStringObj FormatByteSize(int64_t bytes, enUiLanguage language) {
    // Unit names are strings 103 (bytes) to 107 (TB).
    constexpr uint32_t kUnitCount = strings::kUnitTera - strings::kUnitBytes + 1;
    double value = static_cast<double>(bytes);
    uint32_t unit = 0;
    while (unit < kUnitCount - 1) {
        double next = value * (1.0 / 1024.0);
        if (next < 1.0) break;
        value = next;
        ++unit;
    }
    int64_t whole = static_cast<int64_t>(value);

    // to_chars ignores the process locale (which a GUI toolkit sets from the
    // environment) and rounds like printf in the C locale.
    char number[64];
    std::to_chars_result written{};
    if (value - static_cast<double>(whole) < kWholeBelow)
        written = std::to_chars(number, number + sizeof number, whole);
    else
        written = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 1);
    cStringObj text(number, written.ec == std::errc() ? written.ptr : number);
    text += ' ';
    text += strings::LoadString(strings::kUnitBytes + unit, language);
    return text;
}

cStringObj FormatByteSize(int64_t bytes) {
    return FormatByteSize(bytes, CurrentUiLanguage());
}
