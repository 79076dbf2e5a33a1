#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// Reads a device number written as "MAJOR:MINOR", as mountinfo and sysfs's dev
// attributes give it; a line end or blanks after it (sysfs adds one) are allowed.
bool ParseDeviceNumber(std::string_view text, uint32_t& major, uint32_t& minor);

}  // namespace platform
