#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/cFd.h"

namespace platform {

// Copies length bytes from in at inOffset to out at outOffset, inside the kernel when it
// can (copy_file_range), else through a 1 MiB buffer. Returns the bytes copied; fewer
// than asked means the source ended (error 0) or a failure (error set, Win32-style).
uint64_t CopyRange(const cFd& in, uint64_t inOffset, const cFd& out, uint64_t outOffset,
                   uint64_t length, uint32_t& error);

// Opens the file a copy reads, with its status in st. A folder is refused (access denied,
// as the system the error codes come from answers); error holds the Win32-style failure.
cFd OpenCopySource(const std::string& source, struct stat& st, uint32_t& error);

}  // namespace platform
