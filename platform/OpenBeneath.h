#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cFd.h"

// Opening paths beneath a directory descriptor without ever leaving it: no component
// may be a symbolic link, lie on another mount, or lead out through "..".
namespace platform {

// How the kernel is asked. openat2 resolves the whole path with RESOLVE_BENEATH,
// RESOLVE_NO_SYMLINKS and RESOLVE_NO_XDEV; the walk opens one component at a time
// with O_NOFOLLOW and compares each one's mount with the directory's. kAuto takes
// openat2 and falls back to the walk where the kernel (or a sandbox) lacks it.
enum class enBeneath { kAuto, kOpenat2, kWalk };

// True when rel is a path the confined operations accept: relative, "/"-separated,
// without "." or ".." components; "" names the directory itself. Doubled and
// trailing "/" are allowed.
bool IsPlainRelativePath(std::string_view rel);

// Opens rel beneath dir with open(2) flags and mode (O_CLOEXEC is always added).
// On failure the result is empty and error holds a Win32-style number; a symbolic
// link or a mount crossing on the way is refused with kAccessDenied.
cFd OpenBeneath(const cFd& dir, std::string_view rel, int flags, unsigned mode, uint32_t& error,
                enBeneath how = enBeneath::kAuto);

}  // namespace platform
