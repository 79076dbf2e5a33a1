/*
 * Trims the text, splits it at its first colon, and parses both sides as unsigned decimals that
 * must fill their side exactly.
 */
#include "platform/DeviceNumber.h"

#include <charconv>
#include <system_error>

namespace platform {

bool ParseDeviceNumber(std::string_view text, uint32_t& major, uint32_t& minor) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // For "8:1\n" this gives major 8 and minor 1; an empty side, a sign or a value too large for
    // 32 bits makes it fail.
    auto first = std::from_chars(begin, begin + colon, major);
    if (first.ec != std::errc() || first.ptr != begin + colon) return false;
    auto second = std::from_chars(begin + colon + 1, end, minor);
    return second.ec == std::errc() && second.ptr == end;
}

}  // namespace platform
