#pragma once
#include <cstdint>

namespace platform {
// Translates an errno value into the Win32-style error number the writer maps.
uint32_t ErrnoToWin32(int error);
}  // namespace platform
